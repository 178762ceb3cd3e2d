#pragma once

#include <QImage>
#include <QString>

namespace qx {

// The logo printed on documents, read from the company directory.
class CompanyLogo {
public:
    // The picture in "logo.bmp"; an empty image when there is none or it cannot be read.
    static QImage load(const QString &companyDirectory);
};

} // namespace qx
