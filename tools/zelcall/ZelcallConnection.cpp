/*
 * Carries the time-outs, user name and trace writer that were given over to a TZELRio, and leaves
 * alone whatever was not given.
 */
#include "ZelcallConnection.h"

#include "client/auth/CredentialSources.h"

namespace zel::zelcall {

void configureProxy(TZELRio& proxy, const Settings& settings, TraceWriter* trace) {
  if (settings.timeout || settings.connectTimeout || settings.maxTime) {
    Timeouts t = proxy.timeouts();
    if (settings.timeout) t.connect = t.firstByte = t.firstByteWaiting = *settings.timeout;  // DoWait included
    // Must follow the line for --timeout, which sets connect too: with 30 and 5 seconds, connect
    // ends at 5 and firstByte stays at 30.
    if (settings.connectTimeout) t.connect = *settings.connectTimeout;
    if (settings.maxTime) t.total = t.totalWaiting = *settings.maxTime;  // DoWait included
    proxy.setTimeouts(t);
  }
  if (settings.user) proxy.setCredentialPrompt(standardPrompt(*settings.user));
  // The callback keeps the bare pointer, so the writer must outlive the proxy's last call.
  if (trace != nullptr)
    proxy.setTrace([trace](TraceEvent event, std::string_view bytes) { trace->write(event, bytes); });
}

}  // namespace zel::zelcall
