#pragma once

// The font of every window: "MS Sans Serif" at 11 pixels (8 points at 96 dots per inch), the
// face the windows were designed with, so that texts take the widths they were laid out for.

#include <QFont>
#include <QString>

namespace vcl::qt {

// Where Debian's fonts-wine puts its free TrueType "MS Sans Serif".
inline const QString kClassicFaceFile = QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf");

// The face file the program loads: the one its bundle carries (fonts/ beside the loader that runs
// the program, which is the application's folder to Qt), else Debian's.
QString ClassicFaceFile();

// "MS Sans Serif" where the system has a face of that name; else the face in `faceFile`, loaded
// for this program; else, where that file is missing or unreadable, FallbackWindowFont().
QFont ChooseWindowFont(const QString& faceFile = ClassicFaceFile());

// The system's sans-serif face at 11 pixels.
QFont FallbackWindowFont();

}  // namespace vcl::qt
