#include "platform/SaveFile.h"

namespace lumvo::platform {

bool commitWhole(QSaveFile& file) {
    if (!file.flush()) {
        // A write that went only in part gives no reason; writing the rest meets the disk's error and names it.
        file.flush();
        return false; // never committed: the destructor removes the copy
    }
    return file.commit();
}

} // namespace lumvo::platform
