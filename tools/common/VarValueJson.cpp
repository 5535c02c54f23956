/*
 * Writes a variable's value as JSON events, choosing the one field that ValueType marks as
 * current. Arrays recurse, each element becoming an object with index, type and value.
 * plainVarValue builds on this for text output, but returns strings bare.
 */
#include "VarValueJson.h"

#include "client/json/JsonWriter.h"
#include "JsonValues.h"

namespace zel {
namespace {

template <class T>
void emit(JsonSink& out, const T& value) {
  emitSlot(out, typeOf<T>(), &value);
}

}  // namespace

void emitVarValue(JsonSink& out, const TZELVarValue& value) {
  switch (value.ValueType) {
    case vtBoolean:
      return emit(out, value.ValueBoolean);
    case vtInteger:
      return emit(out, value.ValueInteger);
    case vtFloat:
      return emit(out, value.ValueFloat);
    case vtString:
      return emit(out, value.ValueString);
    case vtVariant:
      return emitVariant(out, value.ValueVariant);
    case vtArray:
      out.beginArray();
      for (const auto& element : value.ValueArray) {
        out.beginObject();
        out.key("index");
        // An element without an index still gets the key, with null.
        if (!element->ValueIndex)
          out.null();
        else if (element->ValueIndex->IndexType == itStr)
          emit(out, element->ValueIndex->IndexStr);
        else
          emit(out, element->ValueIndex->IndexInt);
        out.key("type");
        emit(out, element->ValueType);
        out.key("value");
        emitVarValue(out, *element);
        out.endObject();
      }
      out.endArray();
      return;
  }
  // For a ValueType without a case above; an array element has already written its "value" key,
  // which needs a value to follow.
  out.null();
}

std::string plainVarValue(const TZELVarValue& value) {
  // A string abc comes out without quotes, also from inside a variant; strings within arrays keep
  // them.
  if (value.ValueType == vtString) return value.ValueString;
  if (value.ValueType == vtVariant)
    if (const std::string* text = value.ValueVariant.get<std::string>()) return *text;
  JsonWriter text;
  emitVarValue(text, value);
  return text.text();
}

}  // namespace zel
