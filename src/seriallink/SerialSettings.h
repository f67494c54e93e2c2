#pragma once
// The current machine's line settings: the settings string for the port, the buffer sizes and the receive
// polling interval, all read from the machine's section (machineSection) of the settings file on every call.

#include <QString>
#include <QStringList>
#include <optional>

namespace lumvo {

// Used whenever a line setting cannot be read.
inline const QString fallbackSettings = QStringLiteral("4800,E,7,2");

// The 13 rates of baudRates() as texts, indexed by iBaudrate + 1; entry 1 is the machine's custom rate as the
// last makeSettings left it ("150" before any). The wizard and the on-the-fly window list these.
QStringList currentBaudRates();

// "rate,parity,data bits,stop bits" of the current machine. Receiving (transferMode 2) and the debug terminal
// (1) use the keys ending in "2" when all four are set. An unknown parity shows "Error - Defaulting To " and
// the fallback; any other unreadable value gives the fallback silently.
QString makeSettings();

// The XMODEM form: the rate of iBaudrate followed by ",N,8,1"; nullopt when the rate cannot be read.
std::optional<QString> makeSettingsX();

// The digits of userBaudrate; "150" when it has none.
QString setUserCustom150();

// "OutBufferSize" or "InBufferSize": (index + 1) x 1024 bytes; 8192 for a value that is not a number or
// gives 0 or less.
int getBufferSize(const QString& key);

// The receive polling interval in milliseconds: (RefreshRate + 1) x 10.
int getTimInterval();

} // namespace lumvo
