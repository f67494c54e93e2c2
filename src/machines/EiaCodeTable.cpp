/*
 * Loads a translation table from one section of the code-set file and runs byte strings through
 * it. DimConversions has to succeed on a table before returnEIA gives anything but an empty
 * result.
 */
#include "machines/EiaCodeTable.h"

#include "foundation/modFileStuff.h"
#include "foundation/modIniStorage.h"
#include "machines/MachineProfile.h"
#include "platform/ProgramFolders.h"

namespace lumvo {

QString codeSetPath() {
    return AddDirSep(platform::programFolder()) + QStringLiteral("codeset.eia");
}

void EiaCodeTable::setEntries(const Entries& entries) {
    entries_ = entries;
    loaded_ = true;
}

bool DimConversions(EiaCodeTable& codeTable, const QString& gConversion, const QString& path) {
    if (!FileExists(path))
        return false;
    // Filled locally and handed over in one go, so the caller's table changes only after all 256
    // codes are read.
    EiaCodeTable::Entries entries;
    for (int code = 0; code < 256; ++code) {
        const QString value = readIniFileValue(gConversion, QString::number(code), path);
        const qint64 output = value.isEmpty() ? -1 : leadingInteger(value);
        entries[code] = output >= 0 && output <= 255 ? qint16(output) : qint16(-1);
    }
    codeTable.setEntries(entries);
    return true;
}

QByteArray returnEIA(const EiaCodeTable& codeTable, const QByteArray& theStr) {
    QByteArray result;
    if (!codeTable.isLoaded())
        return result;
    result.reserve(theStr.size());
    const EiaCodeTable::Entries& table = codeTable.entries();
    for (const char c : theStr) {
        // The cast keeps codes 128 to 255 from becoming negative indexes where char is signed.
        const qint16 e = table[static_cast<unsigned char>(c)];
        if (e >= 0)
            result += char(e);
    }
    return result;
}

} // namespace lumvo
