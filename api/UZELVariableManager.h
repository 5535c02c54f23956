// The kernel's variable service: creates and deletes variables, reads and writes their
// values by type, sets their profiles, and reports them by ID, by name and as lists.
#pragma once

#include "UZELVarTypes.h"
#include "client/Service.h"
#include "ServiceInterface.h"

#include <memory>

class IZELVariableManager : public zel::IService {
 public:
  virtual std::uint16_t CreateVariable(TZELVarType VarType) = 0;
  virtual std::uint16_t CreateVariableEx(TZELVarType VarType, std::uint16_t VariableID) = 0;
  virtual void DeleteVariable(std::uint16_t VariableID) = 0;
  virtual void SetVariableUseCustomProfile(std::uint16_t VariableID, bool UseCustomProfile) = 0;
  virtual void SetVariableCustomProfile(std::uint16_t VariableID, const TZELVarProfile* Profile) = 0;
  virtual bool ReadVariableBoolean(std::uint16_t VariableID) = 0;
  virtual void WriteVariableBoolean(std::uint16_t VariableID, bool VarValue) = 0;
  virtual std::int32_t ReadVariableInteger(std::uint16_t VariableID) = 0;
  virtual void WriteVariableInteger(std::uint16_t VariableID, std::int32_t VarValue) = 0;
  virtual double ReadVariableFloat(std::uint16_t VariableID) = 0;
  virtual void WriteVariableFloat(std::uint16_t VariableID, double VarValue) = 0;
  virtual std::string ReadVariableString(std::uint16_t VariableID) = 0;
  virtual void WriteVariableString(std::uint16_t VariableID, const std::string& VarValue) = 0;
  virtual std::string ReadVariableStringEx(std::uint16_t VariableID, bool& Base64Encoded) = 0;
  virtual void WriteVariableStringEx(std::uint16_t VariableID, const std::string& VarValue, bool Base64Encoded) = 0;
  virtual std::uint16_t GetVariableID(const std::string& VarName) = 0;
  virtual bool VariableExists(std::uint16_t VariableID) = 0;
  virtual void CheckVariable(std::uint16_t VariableID) = 0;
  virtual std::unique_ptr<TZELVariable> GetVariable(std::uint16_t VariableID) = 0;
  virtual TZELVariables GetVariables(const TVariableIDs& VariableIDs) = 0;
  virtual TVariableIDs GetVariableList() = 0;
  virtual std::uint16_t GetVariableIDByName(const std::string& Name_, std::uint16_t ParentID) = 0;

  static const zel::ServiceInfo& Service();
  static std::shared_ptr<IZELVariableManager> Bind(std::shared_ptr<zel::TZELRio> rio);
};
