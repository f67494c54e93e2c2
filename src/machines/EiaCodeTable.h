#pragma once
// Translation between the program's characters and EIA tape code, through a 256-entry table loaded from
// one section of the shipped code-set file "codeset.eia" (INI form): key = input code, value = output code;
// a missing key, an empty value or one beginning "Not Used" drops the character.

#include <QByteArray>
#include <QString>

#include <array>

namespace lumvo {

// Program folder + "/codeset.eia".
QString codeSetPath();

class EiaCodeTable {
public:
    // Entry per input code: the output code 0 to 255, or -1 to drop the character.
    using Entries = std::array<qint16, 256>;

    bool isLoaded() const { return loaded_; }
    const Entries& entries() const { return entries_; }
    void setEntries(const Entries& entries);

private:
    Entries entries_{};
    bool loaded_ = false;
};

// Rebuilds the table from section gConversion ("Ascii2Eia" for sending, "Eia2Ascii" for received data).
// False, with the table unchanged, when the file does not exist; a missing section drops every character.
// Values outside 0 to 255 cannot be sent as one character and drop it as well.
bool DimConversions(EiaCodeTable& codeTable, const QString& gConversion, const QString& path = codeSetPath());

// Each character translated through the table in order, dropped characters left out. A table that was never
// loaded translates nothing: callers load it first and stop when that fails.
QByteArray returnEIA(const EiaCodeTable& codeTable, const QByteArray& theStr);

} // namespace lumvo
