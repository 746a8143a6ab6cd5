// What the sample steps behind the asset cards share: a drawn photo of a device
// with its name, and transfer bills and repair records written the way the
// program's own bill forms write them.
#pragma once

#include "core/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace temvora::dbsetup {

// The JPEG bytes of a sample picture; empty when the build has no JPEG writer.
QByteArray SampleJpegBytes(const QImage& image, int quality);

// The kinds of device a sample photo can show.
enum class PhotoSubject {
    Computer,   // a screen on a stand
    Box,        // a server, printer, cabinet or switch: a box with a panel
    Table,      // a desk or table
    Chair,
    Vehicle,
    Machine,    // a machine tool or instrument with a dial
    Building,
    Land,       // a site plan
    Piano,
    Vase,
};

// The subject that suits a category or asset name ("笔记本电脑", "办公椅"...).
PhotoSubject PhotoSubjectOf(const QString& name);

// A JPEG of size (a few kilobytes) with the subject drawn on a shaded ground and
// the caption written under it (the caption only where a GUI application runs:
// fonts need one). Empty when the build has no JPEG writer.
QByteArray SampleCardPhoto(PhotoSubject subject, const QString& caption, const QSize& size, uint tint);

// One transfer bill as the transfer form saves it: a bill header, and per asset
// a row with its old and new department, site, keeper and user, the asset taking
// the bill's new values. Dates are written "yyyy-MM-dd". False with *error.
struct SampleTransfer {
    QDate date;
    QString departId, siteId, keeperId, activeUserId;
    QStringList assetIds;
};
bool WriteSampleTransfer(Connection& conn, const SampleTransfer& bill, QString* error);

// One finished repair record as the repair form saves it; money may be null
// (repaired under warranty).
struct SampleRepair {
    QString assetId;
    QDateTime reported;
    QString shop, fault;
    QVariant money;
};
bool WriteSampleRepair(Connection& conn, const SampleRepair& repair, QString* error);

// The shops of the demonstration repairs.
QStringList SampleRepairShops();

} // namespace temvora::dbsetup
