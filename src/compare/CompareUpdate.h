#pragma once
// Replacing an original program by its modified copy (the compare window's Update and the synchroniser's).
// The modified file is first copied beside the original under a new name; only when that copy is whole is the
// original moved to the trash and the copy renamed into its place, and last the modified file goes to the
// trash. A copy that cannot be made therefore changes nothing on disk.

#include <QString>

namespace lumvo::compare {

enum class UpdateOutcome { Succeeded, Failed };

UpdateOutcome replaceOriginalByModified(const QString& original, const QString& modified);

// The message after an Update: "Update Succesful" or "Update Failed" (the spelling is the program's).
QString updateMessage(UpdateOutcome outcome);

} // namespace lumvo::compare
