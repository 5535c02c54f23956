// Every operation of every kernel service, written out by hand from the kernel's interface:
// the element names of a request in order with their types, and each operation's result.
// The tables of the catalogue must produce exactly these requests.
#include "ApiXml.h"

#include "api/Registry.h"
#include "api/UZELEventManager.h"
#include "api/UZELInstanceManager.h"
#include "api/UZELMediaManager.h"
#include "api/UZELModule.h"
#include "api/UZELModuleLoader.h"
#include "api/UZELObjectManager.h"
#include "api/UZELSOAPServer.h"
#include "api/UZELScriptEngine.h"
#include "api/UZELTimerPool.h"
#include "client/soap/SoapWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using apitest::Request;

// params: space-separated "Name:type"; "Declared>Wire:type" where the wire name differs;
// a leading "&" marks an in-out parameter. Types: "xsd:<name>" for simple types,
// "zel:<name>" for enumerations and records, "<item>[]" for lists, "variant".
// result: "-" for none, else a type as above.
struct Op {
  // Serves both as the expected name at this position and as the key with which the request test
  // looks the operation up.
  std::string_view name;
  // Split by words and parseParam, so a blank may stand only between two parameters:
  // "ID:xsd:unsignedShort Flag:xsd:unsignedByte" describes two of them. An empty text describes an
  // operation without parameters.
  std::string_view params;
  // Compared as plain text with what shortName makes of the table's result type, so the spelling
  // has to match exactly.
  std::string_view result;
};

// The views refer to string literals, which live as long as the program. A case can therefore be
// copied freely, as gtest does with its parameters.
struct ServiceCase {
  // Also the source of other expected values: "IZELModule" leads to the namespace
  // "urn:UZELTypes-IZELModule". It becomes part of the gtest name as well, so it has to be unique
  // and may hold only letters, digits and underscores.
  std::string_view name;
  // The types the service registers, in the kernel's order; lists carry "[]" and have no
  // entry in the table (the reader takes a list's type from what it is read into).
  std::string_view registered;
  // Compared by index with the service's own table, so a new operation has to be entered at its
  // proper place and not simply at the end.
  std::vector<Op> ops;
};

// The services stand in start-up order, because a registry test compares their names with
// allServices() in sequence. Moving a block breaks that test even if its rows are correct. The
// list is a static local built on the first call, so it is ready whenever gtest asks for the
// cases.
const std::vector<ServiceCase>& kernelServices() {
  // An example of how a row reads: "Name_>Name:xsd:string ParentID:xsd:unsignedShort" for
  // GetInstanceIDByName expects two elements, Name and then ParentID. The first is declared as
  // Name_ in the table, and the second has one name for both uses. The last column then asks for
  // an xsd:unsignedShort as the result.
  static const std::vector<ServiceCase> services{
      {"IZELModule",
       "TZELVarType TZELStatusVariable TZELNamedValues[] TZELVarProfile TZELNamedValue TZELStatusVariables[] "
       "TStringArray[]",
       {
           {"StatusVariableExists", "VariableIdent:xsd:string", "xsd:boolean"},
           {"GetStatusVariable", "VariableIdent:xsd:string", "zel:TZELStatusVariable"},
           {"GetStatusVariables", "", "zel:TZELStatusVariable[]"},
           {"GetStatusVariableIDs", "", "xsd:string[]"},
           {"GetStatusVariableID", "VariableIdent:xsd:string", "xsd:unsignedShort"},
           {"SetStatusVariableID", "VariableIdent:xsd:string VariableID:xsd:unsignedShort", "-"},
           {"RequestAction", "VariableIdent:xsd:string Value:variant", "-"},
           {"SupportsSearching", "", "xsd:boolean"},
           {"DoSearching", "Enable:xsd:boolean", "-"},
           {"SelectDevice", "SearchID:xsd:int", "-"},
           {"IsSearching", "", "xsd:boolean"},
           {"LoadSettings", "", "-"},
           {"SaveSettings", "", "-"},
           {"HasChanges", "", "xsd:boolean"},
           {"ResetChanges", "", "-"},
           {"ApplyChanges", "", "-"},
       }},
      {"IZELInstanceManager",
       "TInstanceIDs[] TZELInstance TZELModuleType TZELBasicModuleInformation TStringArray[] TZELModuleInformation "
       "TZELInstances[]",
       {
           {"CreateInstance", "ModuleID:xsd:string", "xsd:unsignedShort"},
           {"CreateInstanceEx", "ModuleID:xsd:string InstanceID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteInstance", "InstanceID:xsd:unsignedShort", "-"},
           {"ConnectModuleInstances", "ModuleID:xsd:string", "-"},
           {"DisconnectModuleInstances", "ModuleID:xsd:string", "-"},
           {"InstanceExists", "InstanceID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckInstance", "InstanceID:xsd:unsignedShort", "-"},
           {"GetInstance", "InstanceID:xsd:unsignedShort", "zel:TZELInstance"},
           {"GetInstances", "InstanceIDs:xsd:unsignedShort[]", "zel:TZELInstance[]"},
           {"GetInstanceList", "", "xsd:unsignedShort[]"},
           {"GetInstanceIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetInstancesByModuleID", "ModuleID:xsd:string", "xsd:unsignedShort[]"},
           {"IsInstanceCompatible", "InstanceID:xsd:unsignedShort ParentInstanceID:xsd:unsignedShort", "xsd:boolean"},
           {"GetCompatibleInstances", "InstanceID:xsd:unsignedShort", "xsd:unsignedShort[]"},
       }},
      {"IZELSimpleKernel",
       "",
       {
           {"GetKernelVersion", "", "xsd:unsignedShort"},
           {"LogMessage", "LType:xsd:int LSenderID:xsd:unsignedShort LSender:xsd:string LMessage:xsd:string", "-"},
           {"GetKernelDir", "", "xsd:string"},
           {"GetKernelRunlevel", "", "xsd:int"},
           {"GetKernelTicktime", "", "xsd:dateTime"},
           {"GetLicensee", "", "xsd:string"},
           {"GetLiveUpdateVersion", "", "xsd:string"},
       }},
      {"IZELDataHandler",
       "TInstanceIDs[]",
       {
           {"ConnectInstance", "InstanceID:xsd:unsignedShort ParentID:xsd:unsignedShort", "-"},
           {"DisconnectInstance", "InstanceID:xsd:unsignedShort", "-"},
           {"HasInstanceParent", "InstanceID:xsd:unsignedShort", "xsd:boolean"},
           {"GetInstanceParentID", "InstanceID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetInstanceParentIDs", "InstanceID:xsd:unsignedShort", "xsd:unsignedShort[]"},
           {"HasInstanceChildren", "InstanceID:xsd:unsignedShort", "xsd:boolean"},
           {"GetInstanceChildrenIDs", "InstanceID:xsd:unsignedShort", "xsd:unsignedShort[]"},
       }},
      {"IZELScriptManager",
       "TZELScriptType TZELScript TScriptIDs[] TZELScripts[]",
       {
           {"CreateScript", "ScriptType:zel:TZELScriptType", "xsd:unsignedShort"},
           {"CreateScriptEx", "ScriptType:zel:TZELScriptType ScriptID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteScript", "ScriptID:xsd:unsignedShort DeleteFile:xsd:boolean", "-"},
           {"SetScriptFile", "ScriptID:xsd:unsignedShort ScriptFile:xsd:string", "-"},
           {"GetScriptID", "ScriptName:xsd:string", "xsd:unsignedShort"},
           {"ScriptExists", "ScriptID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckScript", "ScriptID:xsd:unsignedShort", "-"},
           {"GetScript", "ScriptID:xsd:unsignedShort", "zel:TZELScript"},
           {"GetScripts", "ScriptIDs:xsd:unsignedShort[]", "zel:TZELScript[]"},
           {"GetScriptList", "", "xsd:unsignedShort[]"},
           {"GetScriptIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetScriptIDByFile", "Filepath:xsd:string", "xsd:unsignedShort"},
       }},
      {"IZELScriptEngine",
       "TZELPHPFunctions[] TZELPHPParameterInfos[] TZELPHPInstances[] TZELPHPFunction TZELVarType "
       "TZELPHPParameterInfo TZELPHPInstance TZELScriptThreadInfo TThreadIDs[] TZELScriptThreadInfos[] TReqMethod "
       "TZELPHPVariables[] TStringArray[] TZELExecuteInfo TZELPHPVariable TZELVarValues[] TZELVarValue "
       "TZELVarIndexType TZELVarIndex",
       {
           {"GetFunctionList", "Filter:xsd:unsignedShort", "zel:TZELPHPFunction[]"},
           {"ScriptThreadExists", "ThreadID:xsd:int", "xsd:boolean"},
           {"CheckScriptThread", "ThreadID:xsd:int", "-"},
           {"GetScriptThread", "ThreadID:xsd:int", "zel:TZELScriptThreadInfo"},
           {"GetScriptThreads", "ThreadIDs:xsd:int[]", "zel:TZELScriptThreadInfo[]"},
           {"GetScriptThreadList", "", "xsd:int[]"},
           {"ExecuteScript", "ScriptID:xsd:unsignedShort DoWait:xsd:boolean", "xsd:string"},
           {"ExecuteFile", "ScriptFile:xsd:string DoWait:xsd:boolean", "xsd:string"},
           {"ExecuteText", "ScriptText:xsd:string DoWait:xsd:boolean", "xsd:string"},
           {"ExecuteScriptEx",
            "ScriptID:xsd:unsignedShort Sender:xsd:string DoWait:xsd:boolean &ExecuteInfo:zel:TZELExecuteInfo", "-"},
           {"ExecuteFileEx",
            "ScriptFile:xsd:string Sender:xsd:string DoWait:xsd:boolean &ExecuteInfo:zel:TZELExecuteInfo", "-"},
           {"ExecuteTextEx",
            "ScriptText:xsd:string Sender:xsd:string DoWait:xsd:boolean &ExecuteInfo:zel:TZELExecuteInfo", "-"},
       }},
      {"IZELModuleLoader",
       "TZELLibraryInformation TStringArray[] TZELLibraryInformations[] TZELModuleType TZELModuleInformation "
       "TZELModuleInformations[]",
       {
           {"LoadLibraries", "", "-"},
           {"UnloadLibraries", "", "-"},
           {"LoadLibrary", "Filename:xsd:string", "-"},
           {"UnloadLibrary", "LibraryID:xsd:string", "-"},
           {"LibraryExists", "LibraryID:xsd:string", "xsd:boolean"},
           {"GetLibrary", "LibraryID:xsd:string", "zel:TZELLibraryInformation"},
           {"GetLibraries", "LibraryIDs:xsd:string[]", "zel:TZELLibraryInformation[]"},
           {"GetLibraryList", "", "xsd:string[]"},
           {"GetLibraryModules", "LibraryID:xsd:string", "xsd:string[]"},
           {"ModuleExists", "ModuleID:xsd:string", "xsd:boolean"},
           {"GetModule", "ModuleID:xsd:string", "zel:TZELModuleInformation"},
           {"GetModules", "ModuleIDs:xsd:string[]", "zel:TZELModuleInformation[]"},
           {"GetModuleList", "", "xsd:string[]"},
           {"IsModuleCompatible", "ModuleID:xsd:string ParentModuleID:xsd:string", "xsd:boolean"},
           {"GetCompatibleModules", "ModuleID:xsd:string", "xsd:string[]"},
       }},
      {"IZELObjectManager",
       "TZELIDs[] TZELObjectType TZELObject TZELObjects[] TStringArray[]",
       {
           {"RegisterNewObject", "ObjectType:zel:TZELObjectType Persistent:xsd:boolean", "xsd:unsignedShort"},
           {"RegisterObject", "ObjectType:zel:TZELObjectType", "-"},
           {"RegisterObjectEx", "ObjectType:zel:TZELObjectType ID:xsd:unsignedShort", "-"},
           {"UnregisterObject", "ID:xsd:unsignedShort", "-"},
           {"CreateCategory", "", "xsd:unsignedShort"},
           {"CreateCategoryEx", "ID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteCategory", "ID:xsd:unsignedShort", "-"},
           {"CategoryExists", "ID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckCategory", "ID:xsd:unsignedShort", "-"},
           {"GetCategoryList", "", "xsd:unsignedShort[]"},
           {"GetCategoryIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"SetParent", "ID:xsd:unsignedShort ParentID:xsd:unsignedShort", "-"},
           {"SetName", "ID:xsd:unsignedShort Name_>Name:xsd:string", "-"},
           {"SetInfo", "ID:xsd:unsignedShort Info:xsd:string", "-"},
           {"SetSummary", "ID:xsd:unsignedShort Summary:xsd:string", "-"},
           {"SetPosition", "ID:xsd:unsignedShort Position:xsd:unsignedShort", "-"},
           {"HasFlag", "ID:xsd:unsignedShort Flag:xsd:unsignedByte", "xsd:boolean"},
           {"SetFlag", "ID:xsd:unsignedShort Flag:xsd:unsignedByte Value:xsd:boolean", "-"},
           {"ObjectExists", "ID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckObject", "ID:xsd:unsignedShort", "-"},
           {"GetObject", "ID:xsd:unsignedShort", "zel:TZELObject"},
           {"GetObjects", "IDs:xsd:unsignedShort[]", "zel:TZELObject[]"},
           {"GetObjectList", "", "xsd:unsignedShort[]"},
           {"GetObjectIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetObjectIDByNameEx", "Name_>Name:xsd:string ParentID:xsd:unsignedShort ObjectType:zel:TZELObjectType",
            "xsd:unsignedShort"},
           {"HasChildren", "ID:xsd:unsignedShort", "xsd:boolean"},
           {"IsChild", "ID:xsd:unsignedShort Parent:xsd:unsignedShort Recursive:xsd:boolean", "xsd:boolean"},
           {"GetChildrenIDs", "ID:xsd:unsignedShort", "xsd:unsignedShort[]"},
           {"IsPersistent", "ID:xsd:unsignedShort", "xsd:boolean"},
           {"GetName", "ID:xsd:unsignedShort", "xsd:string"},
           {"GetLocation", "ID:xsd:unsignedShort", "xsd:string"},
           {"GetLocations", "IDs:xsd:unsignedShort[]", "xsd:string[]"},
       }},
      {"IZELVariableManager",
       "TZELNamedValues[] TZELVarProfile TZELNamedValue TZELVariable TZELVarType TZELVarValues[] TZELVarValue "
       "TZELVarIndexType TZELVarIndex TVariableIDs[] TZELVariables[]",
       {
           {"CreateVariable", "VarType:zel:TZELVarType", "xsd:unsignedShort"},
           {"CreateVariableEx", "VarType:zel:TZELVarType VariableID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteVariable", "VariableID:xsd:unsignedShort", "-"},
           {"SetVariableUseCustomProfile", "VariableID:xsd:unsignedShort UseCustomProfile:xsd:boolean", "-"},
           {"SetVariableCustomProfile", "VariableID:xsd:unsignedShort Profile:zel:TZELVarProfile", "-"},
           {"ReadVariableBoolean", "VariableID:xsd:unsignedShort", "xsd:boolean"},
           {"WriteVariableBoolean", "VariableID:xsd:unsignedShort VarValue:xsd:boolean", "-"},
           {"ReadVariableInteger", "VariableID:xsd:unsignedShort", "xsd:int"},
           {"WriteVariableInteger", "VariableID:xsd:unsignedShort VarValue:xsd:int", "-"},
           {"ReadVariableFloat", "VariableID:xsd:unsignedShort", "xsd:double"},
           {"WriteVariableFloat", "VariableID:xsd:unsignedShort VarValue:xsd:double", "-"},
           {"ReadVariableString", "VariableID:xsd:unsignedShort", "xsd:string"},
           {"WriteVariableString", "VariableID:xsd:unsignedShort VarValue:xsd:string", "-"},
           {"ReadVariableStringEx", "VariableID:xsd:unsignedShort &Base64Encoded:xsd:boolean", "xsd:string"},
           {"WriteVariableStringEx", "VariableID:xsd:unsignedShort VarValue:xsd:string Base64Encoded:xsd:boolean", "-"},
           {"GetVariableID", "VarName:xsd:string", "xsd:unsignedShort"},
           {"VariableExists", "VariableID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckVariable", "VariableID:xsd:unsignedShort", "-"},
           {"GetVariable", "VariableID:xsd:unsignedShort", "zel:TZELVariable"},
           {"GetVariables", "VariableIDs:xsd:unsignedShort[]", "zel:TZELVariable[]"},
           {"GetVariableList", "", "xsd:unsignedShort[]"},
           {"GetVariableIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
       }},
      {"IZELEventManager",
       "TZELEventType TZELTriggerType TZELCyclicDateType TZELCyclicTimeType TZELEvent TEventIDs[] TZELEvents[]",
       {
           {"CreateEvent", "EventType:zel:TZELEventType", "xsd:unsignedShort"},
           {"CreateEventEx", "EventType:zel:TZELEventType EventID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteEvent", "EventID:xsd:unsignedShort", "-"},
           {"SetEventActive", "EventID:xsd:unsignedShort Active:xsd:boolean", "-"},
           {"SetEventLimit", "EventID:xsd:unsignedShort Count:xsd:int", "-"},
           {"SetEventTrigger",
            "EventID:xsd:unsignedShort TriggerType:zel:TZELTriggerType TriggerVariable:xsd:unsignedShort", "-"},
           {"SetEventTriggerValue", "EventID:xsd:unsignedShort TriggerValue:variant", "-"},
           {"SetEventTriggerSubsequentExecution", "EventID:xsd:unsignedShort AllowSubsequentExecutions:xsd:boolean",
            "-"},
           {"SetEventCyclic",
            "EventID:xsd:unsignedShort DateType:zel:TZELCyclicDateType DateValue:xsd:int DateDay:xsd:int "
            "DateDayValue:xsd:int TimeType:zel:TZELCyclicTimeType TimeValue:xsd:int",
            "-"},
           {"SetEventCyclicDateBounds", "EventID:xsd:unsignedShort FromDate:xsd:dateTime ToDate:xsd:dateTime", "-"},
           {"SetEventCyclicTimeBounds", "EventID:xsd:unsignedShort FromTime:xsd:dateTime ToTime:xsd:dateTime", "-"},
           {"SetEventScript", "EventID:xsd:unsignedShort EventScriptID:xsd:unsignedShort", "-"},
           {"EventExists", "EventID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckEvent", "EventID:xsd:unsignedShort", "-"},
           {"GetEvent", "EventID:xsd:unsignedShort", "zel:TZELEvent"},
           {"GetEvents", "EventIDs:xsd:unsignedShort[]", "zel:TZELEvent[]"},
           {"GetEventList", "", "xsd:unsignedShort[]"},
           {"GetEventIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetVariableEventList", "VariableID:xsd:unsignedShort", "xsd:unsignedShort[]"},
           {"GetScriptEventList", "ScriptID:xsd:unsignedShort", "xsd:unsignedShort[]"},
       }},
      {"IZELMediaManager",
       "TZELMediaType TZELMedia TMediaIDs[] TZELMedias[]",
       {
           {"CreateMedia", "MediaType:zel:TZELMediaType", "xsd:unsignedShort"},
           {"CreateMediaEx", "MediaType:zel:TZELMediaType MediaID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"DeleteMedia", "MediaID:xsd:unsignedShort DeleteFile:xsd:boolean", "-"},
           {"SetMediaFile", "MediaID:xsd:unsignedShort MediaFile:xsd:string FileMustExist:xsd:boolean", "-"},
           {"GetMediaID", "MediaName:xsd:string", "xsd:unsignedShort"},
           {"MediaExists", "MediaID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckMedia", "MediaID:xsd:unsignedShort", "-"},
           {"GetMedia", "MediaID:xsd:unsignedShort", "zel:TZELMedia"},
           {"GetMedias", "MediaIDs:xsd:unsignedShort[]", "zel:TZELMedia[]"},
           {"GetMediaList", "", "xsd:unsignedShort[]"},
           {"GetMediaListByType", "MediaType:zel:TZELMediaType", "xsd:unsignedShort[]"},
           {"GetMediaIDByName", "Name_>Name:xsd:string ParentID:xsd:unsignedShort", "xsd:unsignedShort"},
           {"GetMediaIDByFile", "Filepath:xsd:string", "xsd:unsignedShort"},
           {"SendMediaEvent", "MediaID:xsd:unsignedShort", "-"},
           {"SendMediaEventEx", "MediaID:xsd:unsignedShort Action:xsd:string", "-"},
       }},
      {"IZELTimerPool",
       "TZELTimer TTimerIDs[] TZELTimers[]",
       {
           {"TimerExists", "TimerID:xsd:unsignedShort", "xsd:boolean"},
           {"CheckTimer", "TimerID:xsd:unsignedShort", "-"},
           {"GetTimer", "TimerID:xsd:unsignedShort", "zel:TZELTimer"},
           {"GetTimers", "TimerIDs:xsd:unsignedShort[]", "zel:TZELTimer[]"},
           {"GetTimerList", "", "xsd:unsignedShort[]"},
       }},
      {"IZELSOAPServer",
       "TZELMessages[] TZELMessage TFilterType",
       {
           {"IsSessionValid", "SessionID:xsd:string", "xsd:boolean"},
           {"StartSession", "FilterType:zel:TFilterType", "xsd:string"},
           {"AddSessionFilter", "SessionID:xsd:string SenderID:xsd:int Message_>Message:xsd:int", "-"},
           {"ClearSessionFilter", "SessionID:xsd:string", "-"},
           {"GetSessionMessages", "SessionID:xsd:string", "zel:TZELMessage[]"},
       }},
  };
  return services;
}

// Splits at white space and never yields an empty word. An empty text gives an empty vector, and
// that is how an operation without parameters or a service without registered types is matched
// against an empty table.
std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  // The braces matter: with round brackets the line would declare a function named in, and not a
  // stream over the text.
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One entry of Op::params taken apart. The declared name belongs to the C++ interface and the wire
// name to the XML element; the two are equal unless the entry contains a ">".
struct ExpectedParam {
  std::string declared;
  std::string wire;
  std::string type;
  bool inOut = false;
};

// "&ExecuteInfo:zel:TZELExecuteInfo" gives an in-out parameter with both names "ExecuteInfo" and
// the type "zel:TZELExecuteInfo". "Message_>Message:xsd:int" gives the declared name "Message_",
// the wire name "Message" and the type "xsd:int". The entry is taken by value because the leading
// mark is erased from it.
ExpectedParam parseParam(std::string entry) {
  ExpectedParam p;
  if (!entry.empty() && entry[0] == '&') {
    p.inOut = true;
    entry.erase(0, 1);
  }
  // The first colon ends the names, and the second one belongs to the type: "ID:xsd:int" splits
  // into "ID" and "xsd:int". Each entry needs that first colon. Without it, npos + 1 wraps to 0
  // and the whole entry would be taken for the type as well.
  const auto colon = entry.find(':');
  const std::string names = entry.substr(0, colon);
  p.type = entry.substr(colon + 1);
  const auto arrow = names.find('>');
  // Without a ">" the position is npos, so substr takes the whole text as the declared name and
  // the next line reuses it for the wire.
  p.declared = names.substr(0, arrow);
  p.wire = arrow == std::string::npos ? p.declared : names.substr(arrow + 1);
  return p;
}

// The short form of a type as the tables above write it.
std::string shortName(const zel::TypeInfo& t) {
  switch (t.kind) {
    case zel::Kind::List:
      // A list is described by its item, so a list of 16-bit ids becomes "xsd:unsignedShort[]".
      // The list's own type name, such as TInstanceIDs, does not appear.
      return shortName(t.listInfo->item()) + "[]";
    case zel::Kind::Variant:
      return "variant";
    case zel::Kind::Enum:
    case zel::Kind::Record:
      // Another namespace turns the prefix into "?:", which no table entry contains. A type with
      // the right local name in the wrong namespace therefore fails the comparison.
      return (t.xmlNamespace == zel::kTypesNamespace ? "zel:" : "?:") + std::string(t.xmlName);
    default:
      // Covers the remaining kinds, including date-times, which have a kind of their own but are
      // still written as "xsd:dateTime" in the tables.
      return (t.xmlNamespace == zel::kXsdNamespace ? "xsd:" : "?:") + std::string(t.xmlName);
  }
}

// Zero-valued arguments for a request. Records are present (so that the request shows their
// type through the reference), date-times and variants hold a value (so that they are typed
// rather than nil); everything else is at its zero value.
class ZeroArguments {
 public:
  // Creates one value and one argument for each parameter, in the order of the table. An Argument
  // holds one of two addresses: that of the slot for simple values, lists and in-out records, or
  // that of the record itself for a record that is only sent.
  explicit ZeroArguments(const zel::OperationInfo& op) {
    for (const zel::ParamInfo& p : op.params) {
      const zel::TypeInfo& t = p.type();
      // The vector may move its earlier elements as it grows, while args_ already holds the
      // addresses of their slots. This depends on a slot keeping its address when its AnyValue is
      // moved.
      zel::AnyValue& v = values_.emplace_back(t);
      if (t.kind == zel::Kind::Record) {
        // The record has to be in the slot before the argument is formed, since slotGet on the
        // next line reads the address from there.
        t.recordInfo->slotSet(v.slot(), t.recordInfo->create());
        args_.push_back(p.inOut ? zel::Argument{v.slot(), nullptr}
                                : zel::Argument{nullptr, t.recordInfo->slotGet(v.slot())});
        continue;
      }
      // The cast from a void pointer is unchecked, so it must name the exact C++ type of the slot:
      // an optional DateTime and not a bare one. The instant itself has no influence, as only the
      // element's type is compared.
      if (t.kind == zel::Kind::DateTime)
        *static_cast<std::optional<zel::DateTime>*>(v.slot()) = zel::DateTime::parse("2024-02-29T23:59:58.123Z");
      // The content decides the type in the XML. The request test expects "xsd:string" for a
      // variant because of this text, so a value of another type would have to be changed in both
      // places.
      if (t.kind == zel::Kind::Variant) *static_cast<zel::Variant*>(v.slot()) = zel::Variant(std::string("on"));
      args_.push_back(zel::Argument{v.slot(), nullptr});
    }
  }
  // The span points into this object, which therefore has to live until the request has been
  // written.
  [[nodiscard]] std::span<const zel::Argument> args() const { return args_; }

 private:
  // Owns the storage behind the addresses in args_, so its elements must not be replaced or
  // removed once the constructor has finished.
  std::vector<zel::AnyValue> values_;
  std::vector<zel::Argument> args_;
};

// Test names and failure messages show the service, not the bytes of the case.
void PrintTo(const ServiceCase& c, std::ostream* os) { *os << c.name; }

// Each test of this suite runs once for every service, so its three tests over thirteen services
// make 39 runs. A failure in one service does not stop the others.
class OperationTable : public ::testing::TestWithParam<ServiceCase> {};

// Covers what belongs to the service as a whole: its name and namespace, the registered types, the
// result names and the header types. The operations follow in the next two tests.
TEST_P(OperationTable, RegistersTheKernelsServiceFacts) {
  const ServiceCase& c = GetParam();
  const zel::ServiceInfo* service = zel::findService(c.name);
  // Fatal, because everything after it reads through the pointer.
  ASSERT_NE(service, nullptr) << c.name;
  EXPECT_EQ(service->name, c.name);
  EXPECT_EQ(service->nameSpace, "urn:UZELTypes-" + std::string(c.name));
  // "Op" is not an operation of any service. The action is put together from the namespace, a "#"
  // and whatever name is passed in, so the expectation needs no real one.
  EXPECT_EQ(service->soapAction("Op"), "urn:UZELTypes-" + std::string(c.name) + "#Op");

  std::vector<std::string> records;
  // The text for the event manager has seven words, of which TEventIDs[] and TZELEvents[] are
  // dropped, leaving five. Despite its name, the vector also receives enumerations such as
  // TZELEventType.
  for (const std::string& w : words(c.registered))
    if (!w.ends_with("[]")) records.push_back(w);
  std::vector<std::string> registered;
  for (const zel::TypeRef t : service->registeredTypes) {
    // A registered entry is a function that returns the type's description, so it has to be called
    // before the name can be read.
    registered.emplace_back(t().xmlName);
    EXPECT_EQ(t().xmlNamespace, zel::kTypesNamespace) << t().xmlName;
  }
  // Vectors are compared position by position, so the order of registration is checked along with
  // the set of types.
  EXPECT_EQ(registered, records);

  // Only the variable manager registers result names: "return" for each operation with a result.
  if (c.name == "IZELVariableManager") {
    // Counted from the rows above: of the 22 operations of the variable manager 9 are marked "-",
    // so 13 entries are expected. The number follows when a row is added or its result changes.
    std::size_t withResult = 0;
    for (const Op& op : c.ops) withResult += op.result != "-" ? 1 : 0;
    EXPECT_EQ(service->resultNames, std::vector<std::string>(withResult, "return"));
  } else {
    // For every other service the two names are fixed and do not depend on how many of its
    // operations return something.
    EXPECT_EQ(service->resultNames, (std::vector<std::string>{"Result", "Return"}));
  }

  // The header type is kept apart from the registered types and lives in a namespace of its own,
  // where the loop above requires the common one. FacadeTest checks the same block as it appears
  // in a real request.
  if (c.name == "IZELModule") {
    ASSERT_EQ(service->headerTypes.size(), 1U);
    const zel::TypeInfo& header = service->headerTypes[0]();
    EXPECT_EQ(header.xmlName, "TIDHeader");
    EXPECT_EQ(header.xmlNamespace, "urn:UZELModuleTypes");
    ASSERT_EQ(header.recordInfo->fields.size(), 1U);
    EXPECT_EQ(header.recordInfo->fields[0].wireName, "ID");
    EXPECT_EQ(shortName(header.recordInfo->fields[0].type()), "xsd:int");
  } else {
    EXPECT_TRUE(service->headerTypes.empty());
  }
}

// Compares the catalogue's table with the rows above without building a request, so a difference
// is reported for the single name, type or flag in question.
TEST_P(OperationTable, HasTheKernelsOperationsInOrder) {
  const ServiceCase& c = GetParam();
  const zel::ServiceInfo& service = *zel::findService(c.name);
  // Fatal, because the loop reads both lists with one index and needs them to be equally long.
  ASSERT_EQ(service.operations.size(), c.ops.size()) << c.name;
  for (std::size_t i = 0; i < c.ops.size(); ++i) {
    const zel::OperationInfo& op = service.operations[i];
    // Uses the expected name, so that the message still reads "IZELTimerPool.GetTimer" when the
    // table holds something else at this position.
    SCOPED_TRACE(std::string(c.name) + "." + std::string(c.ops[i].name));
    EXPECT_EQ(op.name, c.ops[i].name);
    // The result is a function that returns the type, and it is null for an operation that returns
    // nothing. It must be tested before it is called, and null is shown as "-" to match the rows.
    EXPECT_EQ(op.result == nullptr ? std::string("-") : shortName(op.result()), c.ops[i].result);
    const auto entries = words(c.ops[i].params);
    // Fatal for the same reason as the size check above: the inner loop reads op.params by the
    // index of the expected entries.
    ASSERT_EQ(op.params.size(), entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const ExpectedParam want = parseParam(entries[k]);
      // The declared name can be checked only here, since a request shows nothing but the wire
      // name.
      EXPECT_EQ(op.params[k].name, want.declared);
      EXPECT_EQ(op.params[k].wireName, want.wire);
      // The direction is not visible in a request either: the request test expects an in-out
      // parameter to be sent just like an ordinary one.
      EXPECT_EQ(op.params[k].inOut, want.inOut) << want.declared;
      EXPECT_EQ(shortName(op.params[k].type()), want.type) << want.declared;
    }
  }
}

// Writes a request for each operation straight from its table, without a proxy or a connection,
// and compares the elements and their types with the hand-written row.
TEST_P(OperationTable, RequestsCarryTheKernelsElements) {
  const ServiceCase& c = GetParam();
  const zel::ServiceInfo& service = *zel::findService(c.name);
  for (const Op& want : c.ops) {
    SCOPED_TRACE(std::string(c.name) + "." + std::string(want.name));
    // Looks the operation up by name, where the previous test goes by position, so the search
    // function is covered as well.
    const zel::OperationInfo* op = service.find(want.name);
    ASSERT_NE(op, nullptr);
    // Kept in a named variable because args() only refers to it. It has to be alive while
    // writeRequest runs.
    const ZeroArguments zero(*op);
    const Request request(zel::writeRequest(service, *op, zero.args()));
    ASSERT_TRUE(request.ok());
    EXPECT_FALSE(request.header()) << "no service but the module sends a header, and only through its proxy";
    const pugi::xml_node opNode = request.operation();
    EXPECT_EQ(apitest::localOf(opNode.name()), want.name);
    EXPECT_EQ(apitest::namespaceOf(opNode), service.nameSpace);

    std::vector<std::string> got;
    // The operation element is in the service's namespace, but its parameters are in none. That is
    // why their names can be used below without removing a prefix first.
    for (const pugi::xml_node e : apitest::elements(opNode)) {
      EXPECT_TRUE(apitest::namespaceOf(e).empty()) << e.name() << " must be in no namespace";
      // For GetObjects this gives "IDs:xsd:unsignedShort[]". The list is at its zero value, so the
      // expectation also demands that a list states its item type when there are no items to show
      // it.
      got.push_back(std::string(e.name()) + ":" + request.typeOf(e));
    }
    std::vector<std::string> expected;
    for (const std::string& entry : words(want.params)) {
      // Only the wire name and the type are taken from the entry, as these are what the XML shows.
      ExpectedParam p = parseParam(entry);
      // A variant is typed by what it holds; the arguments above hold a text.
      expected.push_back(p.wire + ":" + (p.type == "variant" ? std::string("xsd:string") : p.type));
    }
    // Compares names, types and order in one step, so an additional element fails just as a
    // missing one does.
    EXPECT_EQ(got, expected);

    // Everything after the operation element is a record written by reference.
    const auto bodyChildren = apitest::elements(request.body());
    // Starts at 1 because the first child is the operation element. For an operation without
    // records there is nothing more and the loop does not run. That the references lead to these
    // elements is already covered, since typeOf reports "dangling reference" when a target is
    // missing.
    for (std::size_t i = 1; i < bodyChildren.size(); ++i)
      EXPECT_TRUE(bodyChildren[i].attribute("id")) << bodyChildren[i].name();
  }
}

// Without the naming function gtest would number the cases. With it a test is called
// AllServices/OperationTable.RequestsCarryTheKernelsElements/IZELModule, for example, and one
// service can be selected with a filter.
INSTANTIATE_TEST_SUITE_P(AllServices, OperationTable, ::testing::ValuesIn(kernelServices()),
                         [](const ::testing::TestParamInfo<ServiceCase>& p) { return std::string(p.param.name); });

TEST(ServiceRegistry, HoldsTheThirteenServicesInStartUpOrder) {
  std::vector<std::string_view> names;
  for (const zel::ServiceInfo* s : zel::allServices()) names.push_back(s->name);
  std::vector<std::string_view> expected;
  for (const ServiceCase& c : kernelServices()) expected.push_back(c.name);
  EXPECT_EQ(names, expected);
  // The comparison above would still hold if a service disappeared from the catalogue and from the
  // expected table together, so the number is fixed separately.
  EXPECT_EQ(names.size(), 13U);
  // A search for an unknown name answers with null. CreateServiceProxy, in contrast, throws a
  // UsageError for one.
  EXPECT_EQ(zel::findService("IZELNothing"), nullptr);
}

TEST(ServiceRegistry, TheFirstRegistrationOfASharedNameWins) {
  // The instance manager starts before the module loader, so its extended record owns the name.
  const zel::TypeInfo* info = zel::findRegisteredType(zel::kTypesNamespace, "TZELModuleInformation");
  // Fatal, so that a failed search is reported as such and not as a mix-up between the two records
  // compared next.
  ASSERT_NE(info, nullptr);
  // Two C++ records share one namespace and XML name, so the name cannot tell which of them was
  // found. Only the address of the description can.
  EXPECT_EQ(info, &UZELInstanceManager::TZELModuleInformation::soapType());
  // Makes sure that the two records really have separate descriptions. If both functions returned
  // the same one, the check above would prove nothing.
  EXPECT_NE(info, &UZELModuleLoader::TZELModuleInformation::soapType());
  // Types that several units declare are one C++ type and one table.
  EXPECT_EQ(zel::findRegisteredType(zel::kTypesNamespace, "TZELVarProfile"), &TZELVarProfile::soapType());
  // An enumeration has no soapType() in these tests, so its description is obtained through
  // typeOf.
  EXPECT_EQ(zel::findRegisteredType(zel::kTypesNamespace, "TZELModuleType"), &zel::typeOf<TZELModuleType>());
  // The namespace must match in full. One that merely begins with the right text finds nothing,
  // although the name is registered.
  EXPECT_EQ(zel::findRegisteredType("urn:UZELTypesX", "TZELObject"), nullptr);
  ASSERT_EQ(zel::allHeaderTypes().size(), 1U);
  // The only header type in the whole catalogue is that of the module service, which agrees with
  // the check made per service above.
  EXPECT_EQ(&zel::allHeaderTypes()[0](), &TIDHeader::soapType());
}

// Record fields in declaration order, "Declared>Wire:type" where the names differ.
struct RecordCase {
  // Used as the test's name, so it has to be unique. That is why the two records called
  // TZELModuleInformation carry labels that differ from their XML name.
  std::string_view label;
  const zel::TypeInfo* type;
  // The description of the base record, or null if there is none. Among the rows below only the
  // instance manager's module information has one.
  const zel::TypeInfo* base;
  // Lists the inherited fields too, and lists them first: the row of the instance manager's module
  // information begins with ModuleID, ModuleName and ModuleType, which are the fields of its base.
  std::string_view fields;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.label; }

class RecordTable : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTable, HasTheKernelsFields) {
  const RecordCase& c = GetParam();
  // Fatal, because the rest of the test goes through recordInfo, the part of a description that
  // belongs to records.
  ASSERT_EQ(c.type->kind, zel::Kind::Record);
  EXPECT_EQ(c.type->xmlNamespace, zel::kTypesNamespace);
  const zel::TypeRef base = c.type->recordInfo->base;
  // The base is a function like the other type references, so null has to be ruled out before the
  // call. The result is compared by address, which requires the very same base and not just one
  // with equal fields.
  EXPECT_EQ(base == nullptr ? nullptr : &base(), c.base);
  std::vector<std::string> got;
  for (const zel::FieldInfo& f : c.type->recordInfo->fields) {
    std::string names(f.declaredName);
    // Rebuilds the notation of the rows. A field declared as Name_ and sent as Name becomes
    // "Name_>Name:xsd:string", while Type_, which keeps its name, becomes "Type_:zel:TZELVarType".
    if (f.wireName != f.declaredName) names += ">" + std::string(f.wireName);
    got.push_back(names + ":" + shortName(f.type()));
  }
  // The order is part of the comparison, so a field that was moved within its record fails too.
  EXPECT_EQ(got, words(c.fields));
}

// The two module information records list the same nine fields, but they are built differently:
// that of the instance manager extends TZELBasicModuleInformation, while that of the module loader
// declares all nine itself. Both rows are needed, as the registry hands out only one of the two by
// name.
const std::vector<RecordCase>& kernelRecords() {
  static const std::vector<RecordCase> records{
      {"TZELObject", &TZELObject::soapType(), nullptr,
       "ParentID:xsd:unsignedShort ObjectID:xsd:unsignedShort ObjectName:xsd:string ObjectInfo:xsd:string "
       "ObjectSummary:xsd:string ObjectType:zel:TZELObjectType ObjectPosition:xsd:unsignedShort "
       "ObjectFlag:xsd:unsignedInt IsPersistent:xsd:boolean HasChildren:xsd:boolean "
       "ChildrenIDs:xsd:unsignedShort[]"},
      {"TZELInstance", &TZELInstance::soapType(), nullptr,
       "InstanceID:xsd:unsignedShort ParentID:xsd:unsignedShort NeedParent:xsd:boolean "
       "ChildrenIDs:xsd:unsignedShort[] InstanceStatus:xsd:int LastChange:xsd:dateTime "
       "ModuleInfo:zel:TZELBasicModuleInformation"},
      {"TZELBasicModuleInformation", &TZELBasicModuleInformation::soapType(), nullptr,
       "ModuleID:xsd:string ModuleName:xsd:string ModuleType:zel:TZELModuleType"},
      {"InstanceManagerModuleInformation", &UZELInstanceManager::TZELModuleInformation::soapType(),
       &TZELBasicModuleInformation::soapType(),
       "ModuleID:xsd:string ModuleName:xsd:string ModuleType:zel:TZELModuleType ParentRequirements:xsd:string[] "
       "ChildRequirements:xsd:string[] Implemented:xsd:string[] Vendor:xsd:string Aliases:xsd:string[] "
       "LibraryID:xsd:string"},
      {"ModuleLoaderModuleInformation", &UZELModuleLoader::TZELModuleInformation::soapType(), nullptr,
       "ModuleID:xsd:string ModuleName:xsd:string ModuleType:zel:TZELModuleType ParentRequirements:xsd:string[] "
       "ChildRequirements:xsd:string[] Implemented:xsd:string[] Vendor:xsd:string Aliases:xsd:string[] "
       "LibraryID:xsd:string"},
      {"TZELLibraryInformation", &TZELLibraryInformation::soapType(), nullptr,
       "LibraryID:xsd:string Author:xsd:string URL:xsd:string Name_>Name:xsd:string Version:xsd:unsignedShort "
       "Build:xsd:unsignedShort Date:xsd:dateTime"},
      {"TZELStatusVariable", &TZELStatusVariable::soapType(), nullptr,
       "VariableIdent:xsd:string VariableName:xsd:string VariableType:zel:TZELVarType "
       "VariableProfile:zel:TZELVarProfile VariableID:xsd:unsignedShort VariableHasAction:xsd:boolean"},
      {"TZELNamedValue", &TZELNamedValue::soapType(), nullptr, "Value:xsd:int Name_>Name:xsd:string"},
      {"TZELEvent", &TZELEvent::soapType(), nullptr,
       "EventID:xsd:unsignedShort EventType:zel:TZELEventType EventActive:xsd:boolean EventLimit:xsd:int "
       "TriggerType:zel:TZELTriggerType TriggerVariable:xsd:unsignedShort TriggerValue:variant "
       "TriggerSubsequentExecution:xsd:boolean CyclicDateType:zel:TZELCyclicDateType "
       "CyclicDateFrom:xsd:dateTime CyclicDateTo:xsd:dateTime CyclicDateValue:xsd:int CyclicDateDay:xsd:int "
       "CyclicDateDayValue:xsd:int CyclicTimeType:zel:TZELCyclicTimeType CyclicTimeFrom:xsd:dateTime "
       "CyclicTimeTo:xsd:dateTime CyclicTimeValue:xsd:int EventScript:xsd:unsignedShort LastRun:xsd:dateTime "
       "NextRun:xsd:dateTime"},
      {"TZELMedia", &TZELMedia::soapType(), nullptr,
       "MediaID:xsd:unsignedShort MediaType:zel:TZELMediaType MediaFile:xsd:string MediaCRC:xsd:string "
       "MediaSize:xsd:int IsAvailable:xsd:boolean SendEvent:xsd:boolean LastUpdate:xsd:dateTime"},
      {"TZELTimer", &TZELTimer::soapType(), nullptr,
       "TimerID:xsd:unsignedShort InstanceID:xsd:unsignedShort Name_>Name:xsd:string Interval:xsd:int "
       "LastRun:xsd:dateTime NextRun:xsd:dateTime Running:xsd:boolean"},
      {"TZELMessage", &TZELMessage::soapType(), nullptr,
       "TimeStamp:xsd:dateTime SenderID:xsd:unsignedShort Message_>Message:xsd:int Data:variant"},
      // Neither Type_ nor Result is renamed.
      {"TZELPHPParameterInfo", &TZELPHPParameterInfo::soapType(), nullptr,
       "Description:xsd:string Type_:zel:TZELVarType"},
      {"TZELPHPFunction", &TZELPHPFunction::soapType(), nullptr,
       "FunctionName:xsd:string Parameters:zel:TZELPHPParameterInfo[] Result:zel:TZELPHPParameterInfo "
       "Instances:zel:TZELPHPInstance[]"},
  };
  return records;
}

// Runs the field comparison once per row, under the row's label, so a new record needs no more
// than a further entry above.
INSTANTIATE_TEST_SUITE_P(Catalogue, RecordTable, ::testing::ValuesIn(kernelRecords()),
                         [](const ::testing::TestParamInfo<RecordCase>& p) { return std::string(p.param.label); });

struct EnumCase {
  const zel::TypeInfo* type;
  std::string_view name;
  // The position of a name is its ordinal, beginning at 0, so otCategory stands for 0 and
  // otVariable for 2. A new name must go where the C++ enumerator has its number.
  std::string_view enumerators;
};

TEST(EnumerationTable, EnumeratorsTravelUnderTheirNamesByOrdinal) {
  const std::vector<EnumCase> cases{
      {&zel::typeOf<TZELObjectType>(), "TZELObjectType", "otCategory otInstance otVariable otScript otEvent otMedia"},
      {&zel::typeOf<TZELModuleType>(), "TZELModuleType", "mtCore mtIO mtSplitter mtDevice mtConfigurator"},
      {&zel::typeOf<TZELEventType>(), "TZELEventType", "etTrigger etCyclic"},
      {&zel::typeOf<TZELTriggerType>(), "TZELTriggerType",
       "evtOnUpdate evtOnChange evtOnLimitExceed evtOnLimitDrop evtOnValue"},
      {&zel::typeOf<TZELCyclicDateType>(), "TZELCyclicDateType", "cdtNone cdtOnce cdtDay cdtWeek cdtMonth cdtYear"},
      {&zel::typeOf<TZELCyclicTimeType>(), "TZELCyclicTimeType", "cttOnce cttSecond cttMinute cttHour"},
      {&zel::typeOf<TZELMediaType>(), "TZELMediaType", "mtForm mtImage mtSound"},
      {&zel::typeOf<TFilterType>(), "TFilterType", "ftIncludeFilter ftExcludeFilter"},
  };
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EXPECT_EQ(c.type->kind, zel::Kind::Enum);
    EXPECT_EQ(c.type->xmlName, c.name);
    EXPECT_EQ(c.type->xmlNamespace, zel::kTypesNamespace);
    // Copied into strings so that the names can be compared directly with the words of the
    // expected text, in order.
    std::vector<std::string> names(c.type->enumInfo->names.begin(), c.type->enumInfo->names.end());
    EXPECT_EQ(names, words(c.enumerators));
  }
  // The C++ enumerators keep the kernel's ordinals.
  EXPECT_EQ(otMedia, 5);
  // This and the values below belong to the last name of each list, so the number is the length of
  // the list less one: five module types give 4. An enumerator added or dropped before the last
  // one would shift it.
  EXPECT_EQ(mtConfigurator, 4);
  EXPECT_EQ(evtOnValue, 4);
  EXPECT_EQ(cdtYear, 5);
  EXPECT_EQ(cttHour, 3);
  // The prefix mt is shared by the media types and the module types. Both are unscoped
  // enumerations used without qualification, so their enumerators must not have a name in common.
  EXPECT_EQ(mtSound, 2);
  EXPECT_EQ(ftExcludeFilter, 1);
}

}  // namespace
