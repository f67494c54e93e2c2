/*
 * Finds the top-level windows of an X display by their exact title and asks them to close. exists
 * and close both go through matching, which walks the client list and compares each window's name;
 * close then sends its request to those that accept one. All of them share the connection and the
 * atoms set up by the constructor, and a connection that failed to open makes both answer false.
 */
#include "platform/TitledWindows.h"

#include <QByteArray>
#include <QList>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lumvo::platform {

namespace {

class X11TitledWindows final : public TitledWindows {
public:
    explicit X11TitledWindows(const QString& display) {
        // A null name makes Xlib take the display from the DISPLAY variable.
        display_ = XOpenDisplay(display.isEmpty() ? nullptr : display.toLocal8Bit().constData());
        if (!display_)
            return;
        // False creates an atom that does not exist yet, so the atoms are usable even before
        // another program has named them.
        clientList_ = XInternAtom(display_, "_NET_CLIENT_LIST", False);
        netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    }
    ~X11TitledWindows() override {
        if (display_)
            XCloseDisplay(display_);
    }
    // The object owns its connection; a copy would close it a second time.
    X11TitledWindows(const X11TitledWindows&) = delete;
    X11TitledWindows& operator=(const X11TitledWindows&) = delete;

    bool exists(const QString& title) override { return !matching(title).isEmpty(); }

    // True means that a request went out to at least one window, not that a window has closed: the
    // program behind it may still ask its user or refuse. Windows that do not list
    // WM_DELETE_WINDOW are skipped.
    bool close(const QString& title) override {
        bool asked = false;
        for (const Window window : matching(title)) {
            if (!understandsDelete(window))
                continue;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols_;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(deleteWindow_);
            event.xclient.data.l[1] = CurrentTime;
            // The send stands before asked, so the short circuit of || cannot skip it once an
            // earlier window has been asked.
            asked = XSendEvent(display_, window, False, NoEventMask, &event) != 0 || asked;
        }
        // No reply is awaited, so the events could otherwise stay in Xlib's buffer.
        if (display_)
            XFlush(display_);
        return asked;
    }

private:
    // The window manager keeps this list on the root window; without the property the result is
    // empty. The length counts 32-bit units, so up to 65536 windows are read.
    QList<Window> clients() const {
        QList<Window> windows;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), clientList_, 0, 1 << 16, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (type == XA_WINDOW && format == 32) {
                // Xlib hands out format 32 items as longs, 8 bytes each on 64-bit Linux, which is
                // also the size of Window.
                const auto* list = reinterpret_cast<const Window*>(data);
                for (unsigned long i = 0; i < count; ++i)
                    windows << list[i];
            }
            XFree(data);
        }
        return windows;
    }

    // Reads at most 1024 units of 4 bytes, so 4096 bytes of title. A property that is missing or
    // of another type gives nullopt, which sends matching on to plainName; an empty name is still
    // a name and does not.
    std::optional<QString> netName(Window window) const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<QString> name;
        if (XGetWindowProperty(display_, window, netWmName_, 0, 1024, False, utf8_, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (type == utf8_ && format == 8)
                name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
            XFree(data);
        }
        return name;
    }

    std::optional<QString> plainName(Window window) const {
        XTextProperty text{};
        if (!XGetWMName(display_, window, &text) || !text.value)
            return std::nullopt;
        // WM_NAME is Latin-1 (STRING) for the titles this program looks for.
        const QString name = QString::fromLatin1(reinterpret_cast<const char*>(text.value), int(text.nitems));
        XFree(text.value);
        return name;
    }

    // Returns every window with this title, compared case by case in full. An empty title finds
    // nothing, or it would match windows whose name is empty.
    QList<Window> matching(const QString& title) const {
        QList<Window> found;
        if (!display_ || title.isEmpty())
            return found;
        // A window can vanish between the list and the look at it: its errors are not ours to report.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        for (const Window window : clients()) {
            std::optional<QString> name = netName(window);
            if (!name)
                name = plainName(window);
            if (name && *name == title)
                found << window;
        }
        // Errors arrive later than the requests that cause them; waiting here lets them reach the
        // silent handler before the previous one returns. The handler belongs to the whole
        // process, not to this connection.
        XSync(display_, False);
        XSetErrorHandler(previous);
        return found;
    }

    // A window without a WM_PROTOCOLS property makes the call fail and counts as not
    // understanding.
    bool understandsDelete(Window window) const {
        Atom* atoms = nullptr;
        int count = 0;
        bool understands = false;
        if (XGetWMProtocols(display_, window, &atoms, &count) && atoms) {
            for (int i = 0; i < count; ++i)
                understands = understands || atoms[i] == deleteWindow_;
            XFree(atoms);
        }
        return understands;
    }

    Display* display_ = nullptr;
    Atom clientList_ = None, netWmName_ = None, utf8_ = None, protocols_ = None, deleteWindow_ = None;
};

} // namespace

// Gives an object even when the display cannot be opened; it then finds no windows.
std::unique_ptr<TitledWindows> makeX11TitledWindows(const QString& display) {
    return std::make_unique<X11TitledWindows>(display);
}

} // namespace lumvo::platform
