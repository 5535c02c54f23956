// The kernel's script engine: runs scripts (by ID, from a file or from a text), reports the
// script threads that run, and lists the functions the kernel offers to PHP scripts.
#pragma once

#include "ServiceInterface.h"
#include "UZELVarTypes.h"
#include "client/types/Operation.h"
#include "client/types/Service.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

// The values follow the order of the enumerators: rmGET is 0 and rmPOST is 1.
enum TReqMethod : std::int32_t { rmGET, rmPOST };

// Gives the enum its type name and value names as text. The specialization has to be visible
// before anything makes use of the traits for TReqMethod.
template <>
struct zel::EnumTraits<TReqMethod> {
  static constexpr std::string_view name = "TReqMethod";
  // Same order as the enumerators, so rmPOST, with value 1, is names[1]. A new enumerator needs
  // its name at the matching place and a larger array size.
  static constexpr std::array<std::string_view, 2> names{"rmGET", "rmPOST"};
};

// Describes either a parameter or the result of a function; TZELPHPFunction uses it for both.
struct TZELPHPParameterInfo {
  std::string Description;
  // The default gives a fresh record a defined type instead of an indeterminate value.
  TZELVarType Type_ = vtBoolean;  // travels as "Type_"
  static const zel::TypeInfo& soapType();
};
using TZELPHPParameterInfos = std::vector<std::unique_ptr<TZELPHPParameterInfo>>;

struct TZELPHPInstance {
  std::uint16_t InstanceID = 0;
  bool Singleton = false;
  static const zel::TypeInfo& soapType();
};
using TZELPHPInstances = std::vector<std::unique_ptr<TZELPHPInstance>>;

// Owns its parts through unique_ptr, so a function record can be moved but not copied.
struct TZELPHPFunction {
  std::string FunctionName;
  TZELPHPParameterInfos Parameters;
  // Null in a fresh record, so test it before reading the result type; an empty Parameters list
  // needs no such test.
  std::unique_ptr<TZELPHPParameterInfo> Result;
  TZELPHPInstances Instances;
  static const zel::TypeInfo& soapType();
};
using TZELPHPFunctions = std::vector<std::unique_ptr<TZELPHPFunction>>;

struct TZELScriptThreadInfo {
  // Unsigned here, while the methods and TThreadIDs use a signed 32-bit ID. The bits survive a
  // cast but the number may not: 3000000000 here is -1294967296 there, so cast before comparing
  // the two.
  std::uint32_t ThreadID = 0;
  std::uint32_t ExecuteCount = 0;
  // Empty means that no time is held, which keeps that case apart from any real date.
  std::optional<zel::DateTime> StartTime;
  std::string Sender;
  std::string FilePath;
  static const zel::TypeInfo& soapType();
};
using TZELScriptThreadInfos = std::vector<std::unique_ptr<TZELScriptThreadInfo>>;
using TThreadIDs = std::vector<std::int32_t>;

// Stands before TZELExecuteInfo because that record holds a list of these.
struct TZELPHPVariable {
  std::string VariableName;
  // A variable may have a name and no value: the pointer is null until one is set.
  std::unique_ptr<TZELVarValue> VariableValue;
  static const zel::TypeInfo& soapType();
};
using TZELPHPVariables = std::vector<std::unique_ptr<TZELPHPVariable>>;

// Carries request data and script output in one record, as the Ex operations send it and take it
// back through the same parameter. It can't be copied, since ServerVariables owns its entries;
// move it, or build a second one.
struct TZELExecuteInfo {
  TReqMethod RequestMethod = rmGET;
  std::string QueryString;
  TZELPHPVariables ServerVariables;
  std::string Cookies;
  std::string ScriptResult;
  TStringArray ScriptHeaders;
  static const zel::TypeInfo& soapType();
};

// Callers work with this interface and get an implementation from Bind. The methods are pure
// virtual, so adding one means extending the adapter as well, or it can no longer be created.
class IZELScriptEngine : public zel::IService {
 public:
  virtual TZELPHPFunctions GetFunctionList(std::uint16_t Filter) = 0;
  virtual bool ScriptThreadExists(std::int32_t ThreadID) = 0;
  virtual void CheckScriptThread(std::int32_t ThreadID) = 0;
  virtual std::unique_ptr<TZELScriptThreadInfo> GetScriptThread(std::int32_t ThreadID) = 0;
  // Takes the same list type that GetScriptThreadList returns, so that result can be passed in
  // unchanged. A thread may end between the two calls, so don't count on one entry for each ID.
  virtual TZELScriptThreadInfos GetScriptThreads(const TThreadIDs& ThreadIDs) = 0;
  virtual TThreadIDs GetScriptThreadList() = 0;
  // The three plain forms differ in how the script is named: a 16-bit ID, a file or the text
  // itself. They return a string, whereas the Ex forms return nothing and answer through
  // ExecuteInfo.
  virtual std::string ExecuteScript(std::uint16_t ScriptID, bool DoWait) = 0;
  virtual std::string ExecuteFile(const std::string& ScriptFile, bool DoWait) = 0;
  virtual std::string ExecuteText(const std::string& ScriptText, bool DoWait) = 0;
  // ExecuteInfo goes with the request and is replaced by, or filled from, the one the kernel answers.
  virtual void ExecuteScriptEx(std::uint16_t ScriptID, const std::string& Sender, bool DoWait,
                               std::unique_ptr<TZELExecuteInfo>& ExecuteInfo) = 0;
  virtual void ExecuteFileEx(const std::string& ScriptFile, const std::string& Sender, bool DoWait,
                             std::unique_ptr<TZELExecuteInfo>& ExecuteInfo) = 0;
  virtual void ExecuteTextEx(const std::string& ScriptText, const std::string& Sender, bool DoWait,
                             std::unique_ptr<TZELExecuteInfo>& ExecuteInfo) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELScriptEngine> Bind(std::shared_ptr<zel::TZELRio> rio);
};

// The operations: each one's name and parameter names, once. Their types are the methods
// above; the table, the typed calls and the simulator all start from these handles.
namespace ops {
// The method pointer is the template argument, so argument and result types come from the
// interface and only the names are written here. They stand in the order of the method's
// parameters.
inline constexpr zel::Op<&IZELScriptEngine::GetFunctionList> GetFunctionList{"GetFunctionList", {"Filter"}};
inline constexpr zel::Op<&IZELScriptEngine::ScriptThreadExists> ScriptThreadExists{"ScriptThreadExists", {"ThreadID"}};
inline constexpr zel::Op<&IZELScriptEngine::CheckScriptThread> CheckScriptThread{"CheckScriptThread", {"ThreadID"}};
inline constexpr zel::Op<&IZELScriptEngine::GetScriptThread> GetScriptThread{"GetScriptThread", {"ThreadID"}};
inline constexpr zel::Op<&IZELScriptEngine::GetScriptThreads> GetScriptThreads{"GetScriptThreads", {"ThreadIDs"}};
// No parameter list, as the method takes no arguments.
inline constexpr zel::Op<&IZELScriptEngine::GetScriptThreadList> GetScriptThreadList{"GetScriptThreadList"};
// waitsWhen repeats the name of one entry in params, so a renamed flag has to be changed in both
// places.
inline constexpr zel::Op<&IZELScriptEngine::ExecuteScript> ExecuteScript{
    .name = "ExecuteScript", .params = {"ScriptID", "DoWait"}, .waitsWhen = "DoWait"};
inline constexpr zel::Op<&IZELScriptEngine::ExecuteFile> ExecuteFile{
    .name = "ExecuteFile", .params = {"ScriptFile", "DoWait"}, .waitsWhen = "DoWait"};
inline constexpr zel::Op<&IZELScriptEngine::ExecuteText> ExecuteText{
    .name = "ExecuteText", .params = {"ScriptText", "DoWait"}, .waitsWhen = "DoWait"};
// ExecuteInfo is the fourth name and the fourth argument, after ScriptID, Sender and DoWait; a
// swap here would put values under the wrong names.
inline constexpr zel::Op<&IZELScriptEngine::ExecuteScriptEx> ExecuteScriptEx{
    .name = "ExecuteScriptEx", .params = {"ScriptID", "Sender", "DoWait", "ExecuteInfo"}, .waitsWhen = "DoWait"};
inline constexpr zel::Op<&IZELScriptEngine::ExecuteFileEx> ExecuteFileEx{
    .name = "ExecuteFileEx", .params = {"ScriptFile", "Sender", "DoWait", "ExecuteInfo"}, .waitsWhen = "DoWait"};
inline constexpr zel::Op<&IZELScriptEngine::ExecuteTextEx> ExecuteTextEx{
    .name = "ExecuteTextEx", .params = {"ScriptText", "Sender", "DoWait", "ExecuteInfo"}, .waitsWhen = "DoWait"};
}  // namespace ops

// Ties the interface to its twelve handles, one for each pure virtual operation. The handles are
// template arguments, so the list must follow their definitions, and a new operation has to be
// added here as well as in ops.
template <>
struct zel::OperationsOf<IZELScriptEngine>
    : zel::OperationList<ops::GetFunctionList, ops::ScriptThreadExists, ops::CheckScriptThread, ops::GetScriptThread,
                         ops::GetScriptThreads, ops::GetScriptThreadList, ops::ExecuteScript, ops::ExecuteFile,
                         ops::ExecuteText, ops::ExecuteScriptEx, ops::ExecuteFileEx, ops::ExecuteTextEx> {};
