// Picture measurements and the label output hook.
#include "labels/LabelPrintSource.h"

#include <QFileInfo>
#include <QImageReader>

namespace temvora::labels {

// Measures a template's picture for display and print, and holds the one label output of the
// process, which SetLabelOutput swaps and CurrentLabelOutput lends by reference.
int PixelsToHiMetric(int pixels)
{
    // 96 pixels give 2540; 100 pixels give 2645.83, rounded to 2646.
    return int(RoundHalfEven(double(pixels) * 2540.0 / 96.0));
}

PictureMetrics MeasurePicture(const QDomElement& picture, QString* error)
{
    PictureMetrics m;
    m.path = ResolvePicturePath(LabelTemplate::child(picture, QStringLiteral("PicturePath")));
    const QString width = LabelTemplate::child(picture, QStringLiteral("Width"));
    const QString height = LabelTemplate::child(picture, QStringLiteral("Height"));
    if (!IsLabelNumber(width) || !IsLabelNumber(height)) {
        if (error)
            *error = QStringLiteral("Type mismatch");
        return m;
    }
    // Set before the file is looked at, so a missing or unreadable picture still reports its
    // displayed size.
    m.displayWidthTwips = ConvertMmToTwip(LabelNumber(width));
    m.displayHeightTwips = ConvertMmToTwip(LabelNumber(height));
    if (m.path.isEmpty()) {
        m.shown = true; // an empty picture
        return m;
    }
    if (!QFileInfo(m.path).isFile()) {
        if (error)
            *error = QStringLiteral("File not found: %1").arg(m.path);
        return m;
    }
    QImageReader reader(m.path);
    // Asks for the size without decoding the image; a format that cannot tell it ends as an error.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        if (error)
            *error = reader.errorString().isEmpty() ? QStringLiteral("Invalid picture") : reader.errorString();
        return m;
    }
    m.shown = true;
    m.naturalWidthHiMetric = PixelsToHiMetric(size.width());
    m.naturalHeightHiMetric = PixelsToHiMetric(size.height());
    return m;
}

namespace {
LabelOutput& output()
{
    // Created at the first call, so installing does not depend on static initialisation order.
    static LabelOutput installed;
    return installed;
}
} // namespace

LabelOutput SetLabelOutput(LabelOutput replacement)
{
    // Moved out first, so the caller can reinstall it later.
    LabelOutput previous = std::move(output());
    output() = std::move(replacement);
    return previous;
}

const LabelOutput& CurrentLabelOutput()
{
    return output();
}

} // namespace temvora::labels
