#include "options/TellFriendsEntries.h"

#include <QUrl>

namespace {

struct Entry
{
    const char *name, *caption, *description;
    // Punctuation of the description that goes out as it is; a plus never does, since a
    // form-decoding server would read it as a blank.
    const char *kept;
};

const Entry entries[TellFriendsEntries::count] = {
    {"Lumovira Image Viewer", "A cool new image viewer",
     "Intended as a \"next-gen\" image viewer, Lumovira brings coolness back to the Desktop.", "\","},
    {"Lumovira 1.4+", "Upload to Facebook", "Post images to your Timeline with a single click.", ""},
    {"Lumovira Image Viewer", "Unique Fill View mode",
     "Similar to Pan and Scan this mode always shows as much of your image as possible. Great for Panoramas "
     "and tall funny pix ;)",
     ";)"},
    {"Lumovira Image Viewer", "Unique HUD Interface",
     "Lumovira user interface is designed to take as least space as possible and still be intuitive and "
     "useful.",
     ""},
    {"Lumovira Image Viewer", "Thumbnails for all images",
     "Fast resizable thumbanils for images in the current directory. Unique Scroll to Current feature.", ""},
    {"Lumovira 1.4.4+", "Animated GIFs",
     "With features like Timetrack, Backwards-play, Speed Control and Frame Extraction, Lumovira has "
     "unmatched Animated GIFs support!",
     ",!"},
    {"Lumovira 1.5.0+", "Crop and Rotate",
     "Crop a section from your image or Extend to add borders; Rotate freely to any angle!", ";!"},
    {"Lumovira 1.4.2+", "Custom Backgrounds",
     "Set any image and color as a background for the viewer, including options to set image transparency "
     "or make it grayscale. Use separete settings for Fullscreen, if desired.",
     ","},
    {"Lumovira 1.4.3+", "Peek and Skim",
     "Quickly Peek into any location in the folder, drag the handle around to skim over all files.", ","},
};

QString encoded(const char *text, const QByteArray &kept = QByteArray())
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(text), kept));
}

} // namespace

namespace TellFriendsEntries {

QMap<QString, QString> entry(int index, const QString &site)
{
    const Entry &e = entries[index];
    const QString picture = site + QStringLiteral("/share/feature-%1.png").arg(index);
    return {{QStringLiteral("picture"), QString::fromLatin1(QUrl::toPercentEncoding(picture))},
            {QStringLiteral("name"), encoded(e.name)},
            {QStringLiteral("caption"), encoded(e.caption)},
            {QStringLiteral("description"), encoded(e.description, e.kept)}};
}

} // namespace TellFriendsEntries
