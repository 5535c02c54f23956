// The kernel simulator's state and dispatch, apart from HTTP so that it can be driven in a
// test without a socket. Requests are decoded and answers written with the services' own
// tables and the kernel's side of the codec (server/: readRequest, writeResponse, writeFault).
//
// Its parts, in tools/sim/: the data it holds (KernelData), the handlers grouped by service
// (*Handlers.cpp), the table from operation to handler that reads requests and writes answers
// (Dispatch) and the call log (CallLog).
//
// Data file (JSON; every key is optional):
//   {"version": 516, "kernel_dir": "C:\\ZEL\\", "runlevel": 1, "licensee": "",
//    "live_update_version": "",
//    "categories": [{"id": 1000, "name": "Ground floor", "parent": 0}],
//    "variables": [{"id": 12345, "name": "Kitchen", "type": "vtBoolean", "value": false,
//                   "parent": 0, "updated": "2024-01-01T00:00:00.000Z", "changed": "...",
//                   "binary": false, "profile": {"ProfileName": "...", "NamedValues": [...]}}],
//    "scripts": [{"id": 23456, "name": "Hello", "output": "Hello world", "file": "Hello.php",
//                 "type": "stPHPScript", "parent": 0, "broken": false}],
//    "faults": {"write": [12351], "execute": [23457]}}
// Variable types are vtBoolean, vtInteger, vtFloat, vtString (value of that JSON kind),
// vtVariant (any JSON scalar, or {"type": "xsd:...", "value": ...}) and vtArray (value: a list
// of {"index": 0 or "key", "type": "vt...", "value": ...}, nesting allowed). "updated" and
// "changed" default to the time the data is loaded; "profile" is a TZELVarProfile object by
// field name. Writes to an ID in faults.write and runs of an ID in faults.execute fail.
// Every object (category, variable, script, ...) may also give "info", "summary", "position"
// and "persistent"; IDs are one space for all objects, and an object's parent (0, the root
// category, when not given) must be listed before it.
//   "events": [{"id": 34561, "name": "Kitchen switched", "parent": 0, "EventType": "etTrigger",
//               "TriggerType": "evtOnChange", "TriggerVariable": 12345, "TriggerValue": true,
//               "EventScript": 23457, "CyclicDateFrom": "2024-01-01T00:00:00.000Z", ...}],
//   "media": [{"id": 34563, "name": "Doorbell", "MediaType": "mtSound", "MediaFile": "a.wav",
//              "MediaCRC": "5D41402A", "MediaSize": 18432, "IsAvailable": true, ...}],
//   "timers": [{"id": 1, "InstanceID": 0, "Name": "Poll", "Interval": 60, "Running": true,
//               "LastRun": "...", "NextRun": "..."}]
// An event, media object or timer is its record (TZELEvent, TZELMedia, TZELTimer) by field
// name, with "id" for its ID field; events and media are objects of the tree, timers are not
// (their IDs are their own). An event's TriggerVariable and EventScript name a variable and a
// script listed in the file, or 0 for none. Lists are read in the order categories, variables,
// scripts, events, media, timers.
//
// Module libraries, instances and the script engine's functions (keys of the same object):
//    "libraries": [{"id": "{...}", "name": "Home Devices", "author": "", "url": "", "version": 1,
//                   "build": 1, "date": "2024-01-01T00:00:00.000Z", "file": "HomeDevices.dll",
//                   "loaded": true,
//                   "modules": [{"id": "{...}", "name": "Switch", "type": "mtDevice",
//                                "parent_requirements": ["{...}"], "child_requirements": [],
//                                "implemented": ["{...}"], "vendor": "", "aliases": [],
//                                "searching": false,
//                                "status_variables": [{"ident": "STATE", "name": "State",
//                                                      "type": "vtBoolean", "profile": {...},
//                                                      "action": true}],
//                                "functions": [...]}]}],
//    "instances": [{"id": 34568, "name": "Kitchen switch", "module": "{...}", "parent": 0,
//                   "connected_to": 34567, "status": 0, "changed": "...",
//                   "status_variables": {"STATE": 12345}}],
//    "functions": [{"name": "ZEL_GetValue",
//                   "parameters": [{"description": "VariableID", "type": "vtInteger"}],
//                   "result": {"description": "Value", "type": "vtVariant"}}]
// Only the modules of a loaded library exist ("loaded" defaults to true); LoadLibrary finds a
// library by its "file". A module accepts an instance as its parent when one of its
// "parent_requirements" is that instance's module ID or in its module's "implemented"; an
// instance of a module with parent requirements needs a parent. An instance's "connected_to"
// (its parent instance; 0 for none) and the variables its "status_variables" bind (each of the
// status variable's type) must be listed before it; "changed" defaults to the time the data
// is loaded. A module's "functions" are offered for each of its instances, the top-level ones
// for none; "result" may be left out.
#pragma once

#include "JsonValues.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace zel::sim {

struct HttpReply {
  int status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
};

class KernelSim {
 public:
  // Throws ConversionError naming what is wrong with the data.
  explicit KernelSim(const Json& data);
  ~KernelSim();
  KernelSim(const KernelSim&) = delete;
  KernelSim& operator=(const KernelSim&) = delete;

  // The built-in sample: a variable of each of the six types and two scripts at the top, a
  // category with two events and a media object, one timer, and a library of two modules with
  // an instance of each (one with a status variable) and two functions.
  static Json sampleData();

  // One JSON line per call ({"service", "operation", "soapaction", "args", "fault"}) to this
  // stream, flushed before the answer goes out; null for none.
  void setLog(std::ostream* log);

  // Every message session call answers a fault from now on, as a kernel's whose sessions are
  // switched off.
  void switchSessionsOff();

  // Answers one HTTP request. Safe to call from several threads at once.
  HttpReply handle(std::string_view method, std::string_view target, std::string body, std::string_view soapAction);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zel::sim
