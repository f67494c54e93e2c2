#pragma once
// Starting other programs, opening documents and the freedesktop trash.

#include <QIcon>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumvo::platform {

// Starts a program with an argument vector (never through a shell); false with a reason when it cannot.
bool startProgram(const QString& program, const QStringList& arguments, QString* error = nullptr);

// Opens a document or web address with the desktop's default handler; false when none can open it.
bool openDocument(const QString& pathOrUrl);

// Replaces the desktop's handler behind openDocument (tests record what would be opened); an empty function
// puts the desktop's handler back.
void setDocumentOpener(std::function<bool(const QString& pathOrUrl)> opener);

// Moves a file or folder to the trash; false when it cannot.
bool moveToTrash(const QString& path);

// A command's icon by its freedesktop name ("document-open"), from the desktop's icon theme, else from Adwaita
// (installed with the program) for a desktop that names no theme; a null icon when neither has it.
QIcon commandIcon(const QString& name);

} // namespace lumvo::platform
