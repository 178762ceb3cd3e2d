#include "foundation/ui/CompanyLogo.h"

#include "foundation/company/CompanyRecord.h"

#include <QImageReader>

namespace qx {

QImage CompanyLogo::load(const QString &companyDirectory)
{
    const QString path = CompanyRecord::logoFilePath(companyDirectory);
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read(); // null when the file cannot be read
}

} // namespace qx
