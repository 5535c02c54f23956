// How zelcall's options shape each connection it makes, for a generic call and a verb alike:
// the time-outs, the prompt for credentials and the trace.
#pragma once

#include "TraceWriter.h"
#include "ZelcallOptions.h"

#include "api/UZELRio.h"

namespace zel::zelcall {

// The proxy with the time-outs and the credentials' prompt the settings ask for; with a trace
// writer, each request and answer goes to it.
void configureProxy(TZELRio& proxy, const Settings& settings, TraceWriter* trace);

}  // namespace zel::zelcall
