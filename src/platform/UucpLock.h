#pragma once
// The UUCP lock file (the kind other serial programs honour) that keeps a device to one program.

#include <QByteArray>
#include <QString>

#include <sys/types.h>
#include <utility>

namespace lumvo::platform {

// Holds the UUCP lock file of one device for as long as it lives.
class UucpLock {
public:
    UucpLock() = default;
    UucpLock(UucpLock&& other) noexcept
        : path_(std::exchange(other.path_, {})), held_(std::exchange(other.held_, false)) {}
    UucpLock& operator=(UucpLock&& other) noexcept {
        if (this != &other) {
            release();
            path_ = std::exchange(other.path_, {});
            held_ = std::exchange(other.held_, false);
        }
        return *this;
    }

    // Empty error and held() false: no lock folder we may write; the other locks still guard the device.
    bool acquire(const QString& device, QString* error);
    void release();

    ~UucpLock() { release(); }

private:
    static pid_t ownerOf(const QByteArray& file);

    QString path_;
    bool held_ = false;
};

} // namespace lumvo::platform
