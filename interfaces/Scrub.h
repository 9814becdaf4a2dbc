#pragma once
// Keeps secrets out of messages and log lines: error strings carry whole request addresses, and
// a login redirect carries its access token after "#". Every network message goes through it.
#include <QString>

namespace Network {

// The text with the value of every query and fragment item of every address in it blanked:
// "https://h/p?code=1#access_token=x" becomes "https://h/p?code=#access_token=".
QString scrub(const QString &text);

} // namespace Network
