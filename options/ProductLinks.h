#pragma once
// The addresses behind the About page's and the footer's links, chosen when the build is
// configured (the LUMO_*_URL and LUMO_*_MAIL cache values), and the versions of the libraries
// the About page credits.
#include <QString>

namespace ProductLinks {
QString site();
QString developmentPage();
QString contactAddress(); // a bare mail address
QString contactName();
QString problemAddress();
QString requestAddress();
QString qtPage();
QString freeImagePage();
QString openCvPage();
QString libExifPage();
} // namespace ProductLinks

namespace LibraryVersions {
QString qt();
QString freeImage();
// The plug-ins link these two; their versions are read when the build is configured.
QString openCv();
QString libExif();
} // namespace LibraryVersions
