/*
 * Builds the type descriptions of the variable records, pairing member pointers with the names
 * used on the wire. The records nest: a variable points to a profile and a value, a profile holds
 * named values, and a value holds an index and further values. A member added to a struct is not
 * described until it is listed here too.
 */
#include "UZELVarTypes.h"

using zel::field;

const zel::TypeInfo& TZELVarIndex::soapType() {
  return zel::recordType<TZELVarIndex>("TZELVarIndex", field<&TZELVarIndex::IndexType>("IndexType"),
                                       field<&TZELVarIndex::IndexInt>("IndexInt"),
                                       field<&TZELVarIndex::IndexStr>("IndexStr"));
}

// The type is recursive, since ValueArray holds further TZELVarValue records. All the value
// members are listed, whichever one ValueType selects.
const zel::TypeInfo& TZELVarValue::soapType() {
  return zel::recordType<TZELVarValue>(
      "TZELVarValue", field<&TZELVarValue::ValueIndex>("ValueIndex"), field<&TZELVarValue::ValueType>("ValueType"),
      field<&TZELVarValue::ValueBoolean>("ValueBoolean"), field<&TZELVarValue::ValueInteger>("ValueInteger"),
      field<&TZELVarValue::ValueFloat>("ValueFloat"), field<&TZELVarValue::ValueString>("ValueString"),
      field<&TZELVarValue::ValueVariant>("ValueVariant"), field<&TZELVarValue::ValueArray>("ValueArray"));
}

// The second string gives the wire name: the member is Name_, the element "Name".
const zel::TypeInfo& TZELNamedValue::soapType() {
  return zel::recordType<TZELNamedValue>("TZELNamedValue", field<&TZELNamedValue::Value>("Value"),
                                         field<&TZELNamedValue::Name_>("Name_", "Name"));
}

const zel::TypeInfo& TZELVarProfile::soapType() {
  return zel::recordType<TZELVarProfile>(
      "TZELVarProfile", field<&TZELVarProfile::ProfileName>("ProfileName"), field<&TZELVarProfile::Prefix>("Prefix"),
      field<&TZELVarProfile::Suffix>("Suffix"), field<&TZELVarProfile::MinValue>("MinValue"),
      field<&TZELVarProfile::MaxValue>("MaxValue"), field<&TZELVarProfile::StepSize>("StepSize"),
      field<&TZELVarProfile::Digits>("Digits"), field<&TZELVarProfile::NamedValues>("NamedValues"));
}

// There is no field for the variable's type; it sits in VariableValue, a pointer to test before
// reading it.
const zel::TypeInfo& TZELVariable::soapType() {
  return zel::recordType<TZELVariable>("TZELVariable", field<&TZELVariable::VariableID>("VariableID"),
                                       field<&TZELVariable::VariableProfile>("VariableProfile"),
                                       field<&TZELVariable::VariableUpdated>("VariableUpdated"),
                                       field<&TZELVariable::VariableChanged>("VariableChanged"),
                                       field<&TZELVariable::VariableValue>("VariableValue"),
                                       field<&TZELVariable::VariableIsBinary>("VariableIsBinary"));
}
