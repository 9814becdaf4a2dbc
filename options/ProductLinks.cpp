#include "options/ProductLinks.h"

#include <FreeImage.h>
#include <opencv2/core/version.hpp>

namespace ProductLinks {

QString site()
{
    return QStringLiteral(LUMO_SITE_URL);
}

QString developmentPage()
{
    return QStringLiteral(LUMO_DEVELOPMENT_URL);
}

QString contactAddress()
{
    return QStringLiteral(LUMO_CONTACT_MAIL);
}

QString contactName()
{
    return QStringLiteral(LUMO_CONTACT_NAME);
}

QString problemAddress()
{
    return QStringLiteral(LUMO_PROBLEM_MAIL);
}

QString requestAddress()
{
    return QStringLiteral(LUMO_REQUEST_MAIL);
}

QString qtPage()
{
    return QStringLiteral(LUMO_QT_URL);
}

QString freeImagePage()
{
    return QStringLiteral(LUMO_FREEIMAGE_URL);
}

QString openCvPage()
{
    return QStringLiteral(LUMO_OPENCV_URL);
}

QString libExifPage()
{
    return QStringLiteral(LUMO_LIBEXIF_URL);
}

} // namespace ProductLinks

namespace LibraryVersions {

QString qt()
{
    return QString::fromLatin1(qVersion());
}

QString freeImage()
{
    return QString::fromLatin1(FreeImage_GetVersion());
}

QString openCv()
{
    return QStringLiteral(CV_VERSION);
}

QString libExif()
{
    return QStringLiteral(LUMO_LIBEXIF_VERSION);
}

} // namespace LibraryVersions
