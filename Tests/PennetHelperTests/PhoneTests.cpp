/*
 * Tests how cabled iPhones and iPads are found by reading USB device folders. Most tests build a
 * small imitation of the kernel's folder tree in a temporary directory and pass its root to
 * Phone::cabled. The last one runs the helper's "devices" command and compares its output with the
 * same function called on the real bus.
 */
#include "HelperRun.h"

#include "pennet-helper/Phone.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace pennet;

namespace {

// A USB device folder as the kernel lays it out; an absent attribute is not written.
void addDevice(const QString& root, const QString& folder, const std::optional<QByteArray>& vendor,
               const std::optional<QByteArray>& product, const std::optional<QByteArray>& serial) {
    QDir(root).mkpath(folder);
    const auto write = [&](const char* name, const std::optional<QByteArray>& value) {
        // An absent optional writes no file, which differs from a file with an empty value.
        if (!value) return;
        QFile file(QDir(root).filePath(folder + "/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The added newline has to be trimmed by the reader, or vendor and names would not match.
        file.write(*value + "\n");
    };
    write("idVendor", vendor);
    write("product", product);
    write("serial", serial);
}

// Devices are made out of order to show that the result is sorted by folder: 1-2, 1-4, iPhone-7.
// The vendor matches in either case, as 05AC is accepted, but the product does not, as "IPHONE" is
// dropped. A matching product from another vendor is dropped as well.
TEST(HelperPhones, ListsCabledIPhonesAndIPadsInFolderOrder) {
    QTemporaryDir sys;
    const QString root = sys.path();
    addDevice(root, "usb1", "1d6b", "xHCI Host Controller", "0000:00:14.0");
    addDevice(root, "1-4", "05ac", "iPhone", "AB-cd-12");
    addDevice(root, "1-2", "05ac", "iPad Pro", std::nullopt);
    addDevice(root, "1-3", "05ac", "IPHONE", "X1");
    addDevice(root, "1-5", "05ac", "Apple Keyboard", "K1");
    addDevice(root, "1-6", "046d", "iPhone lookalike", "L1");
    addDevice(root, "1-4:1.0", std::nullopt, std::nullopt, std::nullopt); // an interface, not a device
    addDevice(root, "iPhone-7", "05AC", std::nullopt, "S7");              // no product: the folder's name

    const QJsonArray devices = Phone::cabled(root);
    // A missing serial gives an empty id but keeps the device. Serials are normalised, so
    // "AB-cd-12" becomes "abcd12".
    const QJsonArray expected{
        QJsonObject{{"id", ""}, {"name", "iPad Pro"}, {"model", "iPad Pro"}, {"width", 0}, {"height", 0}},
        QJsonObject{{"id", "abcd12"}, {"name", "iPhone"}, {"model", "iPhone"}, {"width", 0}, {"height", 0}},
        QJsonObject{{"id", "s7"}, {"name", "iPhone-7"}, {"model", "iPhone-7"}, {"width", 0}, {"height", 0}},
    };
    EXPECT_EQ(devices, expected);
}

TEST(HelperPhones, NoUsbBusGivesAnEmptyList) {
    QTemporaryDir sys;
    // The folder does not exist, which must read as no devices and not as an error.
    EXPECT_EQ(Phone::cabled(QDir(sys.path()).filePath("bus/usb/devices")), QJsonArray());
}

TEST(HelperPhones, NormalisedIdsIgnoreDashesAndCase) {
    EXPECT_EQ(Phone::normalizeID("AB-cd-12"), "abcd12");
    EXPECT_EQ(Phone::normalizeID("00008110-001A2B3C4D5E801E"), "00008110001a2b3c4d5e801e");
    EXPECT_EQ(Phone::normalizeID(""), "");
}

TEST(HelperPhones, DevicesWritesOneArrayLine) {
    const HelperOutcome run = runPennetHelper({"devices"});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines().size(), 1);
    EXPECT_TRUE(run.out.startsWith('[') && run.out.endsWith("]\n"));
    EXPECT_EQ(run.array(), Phone::cabled()); // this machine's bus, read the same way
    EXPECT_EQ(run.err, QByteArray());
}

} // namespace
