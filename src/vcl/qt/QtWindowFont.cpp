#include "QtWindowFont.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>

namespace vcl::qt {
namespace {

const QString kClassicFamily = QStringLiteral("MS Sans Serif");
constexpr int kPixelSize = 11;

QFont ClassicFont() {
    QFont classic(kClassicFamily);
    classic.setPixelSize(kPixelSize);
    return classic;
}

// Whether the font the system would use for the classic face is that face, not a substitute.
bool HasClassicFace() {
    return QFontInfo(ClassicFont()).family().compare(kClassicFamily, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString ClassicFaceFile() {
    const QString carried =
        QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/ms_sans_serif.ttf");
    return QFile::exists(carried) ? carried : kClassicFaceFile;
}

QFont ChooseWindowFont(const QString& faceFile) {
    if (!HasClassicFace() && QFile::exists(faceFile)) {
        // A file that is no font gives -1: the fallback below then stands.
        QFontDatabase::addApplicationFont(faceFile);
    }
    return HasClassicFace() ? ClassicFont() : FallbackWindowFont();
}

QFont FallbackWindowFont() {
    QFont sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    sans.setStyleHint(QFont::SansSerif);
    sans.setPixelSize(kPixelSize);
    return sans;
}

}  // namespace vcl::qt
