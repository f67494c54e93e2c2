#include "seriallink/PortKeys.h"

#include "foundation/ProgramState.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"

namespace lumvo {

QString portKey(const QString& key) {
    // The port opening's defaults, except the rate, whose default is the settings builder's (19200).
    const MachineReader reader = key.compare(QLatin1String("iBaudrate"), Qt::CaseInsensitive) == 0
                                     ? MachineReader::SerialSettingsBuilder
                                     : MachineReader::PortOpening;
    return MachineSettings::current(reader).text(key);
}

} // namespace lumvo
