#include "platform/SaveFile.h"

#include <csignal>

namespace lumvo::platform {

bool commitWhole(QSaveFile& file) {
    if (!file.flush()) {
        // A write that went only in part gives no reason; writing the rest meets the disk's error and names it.
        file.flush();
        return false; // never committed: the destructor removes the copy
    }
    return file.commit();
}

bool writeWhole(QFileDevice& file, QByteArrayView bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.data() + done, bytes.size() - done);
        if (written <= 0) {
            // A flush of the buffer that went only in part set an error without a reason; writing the rest
            // meets the disk's error and names it.
            file.flush();
            return false;
        }
        done += written;
    }
    return true;
}

void ignoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace lumvo::platform
