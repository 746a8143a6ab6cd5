// The include-layer check of scripts/check-layers.sh, run as CI runs it: on small
// trees laid out as src/ is (one folder per area, its libraries and their links
// in CMakeLists.txt files), and on the program's own tree.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The code stays -1 unless the script ran to a normal exit. A bash that can't be started, a
// timeout or a crash is thus taken neither for 0 (every include goes down) nor for 1 (an include
// refused).
struct LayerCheckOutcome {
    int code = -1;
    QString output;
};

// The script is found through TEMVORA_SOURCE_DIR whatever tree it is pointed at, so a small tree
// needs no copy of it. Merged channels let a test search one text, whether a message went to
// stdout or stderr.
LayerCheckOutcome runLayerCheck(const QString& root)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {qEnvironmentVariable("TEMVORA_SOURCE_DIR") + QStringLiteral("/scripts/check-layers.sh"),
                                     QStringLiteral("--root"), root});
    LayerCheckOutcome o;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000))
        return o;
    o.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    o.output = QString::fromUtf8(p.readAll());
    return o;
}

// A tree of areas: each entry is a path under src/ and the file's text.
class LayerTree {
public:
    LayerTree() { EXPECT_TRUE(dir_.isValid()); }
    QString root() const { return dir_.path(); }
    // The function returns void because the ASSERT macros need it, and a failed one leaves put()
    // alone: the caller goes on. Missing folders are made first, and a second put to the same path
    // replaces the text.
    void put(const QString& path, const QByteArray& text)
    {
        const QString full = dir_.path() + QStringLiteral("/src/") + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }
    // An area library over every source of its folder.
    void library(const QString& folder, const QByteArray& name, const QByteArray& deps)
    {
        // The glob takes the .cpp files directly in the folder and does not descend, so the
        // library in shelf leaves out the sources of shelf/forms, which has a list of its own.
        put(folder + QStringLiteral("/CMakeLists.txt"),
            "file(GLOB _s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
            "temvora_add_library(" + name + "\n  SOURCES ${_s}\n  DEPS " + deps + " Qt6::Widgets)\n");
    }

private:
    // Deletes the tree with the object, so a LayerTree must live until the check has run over its
    // root.
    QTemporaryDir dir_;
};

// base <- model <- middle <- forms: the model's folder also holds the forms.
void layOutRegister(LayerTree& t)
{
    t.library(QStringLiteral("base"), "base", "");
    // The library is called model and its folder shelf: DEPS lists use the first name, include
    // paths the second.
    t.library(QStringLiteral("shelf"), "model", "base");
    t.library(QStringLiteral("middle"), "middle", "model base");
    t.library(QStringLiteral("shelf/forms"), "forms", "middle model");
    t.put(QStringLiteral("base/Base.h"), "#pragma once\n");
    t.put(QStringLiteral("shelf/Model.h"), "#pragma once\n#include \"base/Base.h\"\n");
    t.put(QStringLiteral("shelf/forms/Form.cpp"), "#include \"shelf/Model.h\"\n#include \"middle/Middle.h\"\n");
    t.put(QStringLiteral("middle/Middle.h"), "#pragma once\n");
}

} // namespace

TEST(LayerCheck, IncludesThatGoDownPass)
{
    LayerTree t;
    layOutRegister(t);
    t.put(QStringLiteral("middle/Middle.cpp"), "#include \"middle/Middle.h\"\n#include <QString>\n#include \"base/Base.h\"\n");
    const LayerCheckOutcome o = runLayerCheck(t.root());
    EXPECT_EQ(o.code, 0) << o.output.toStdString();
}

TEST(LayerCheck, AnIncludeOfAHigherOrEqualFloorFailsWithItsLine)
{
    struct Case {
        const char* what;
        QString file;
        QByteArray text;
        const char* named; // the file and line the check names
    };
    const Case cases[] = {
        {"a lower area includes a higher one", QStringLiteral("base/Low.cpp"), "// low\n#include \"middle/Middle.h\"\n",
         "src/base/Low.cpp:2: includes middle/Middle.h"},
        {"the model's folder stands with the forms beneath it", QStringLiteral("middle/Middle.cpp"),
         "#include \"shelf/Model.h\"\n", "src/middle/Middle.cpp:1: includes shelf/Model.h"},
        {"an area beside another on its own floor", QStringLiteral("base/Side.cpp"), "#include \"side/Side.h\"\n",
         "src/base/Side.cpp:1: includes side/Side.h"},
    };
    for (const Case& c : cases) {
        LayerTree t;
        layOutRegister(t);
        // With no links to other areas, side rests on the same floor as base.
        t.library(QStringLiteral("side"), "side", "");
        t.put(QStringLiteral("side/Side.h"), "#pragma once\n");
        t.put(c.file, c.text);
        const LayerCheckOutcome o = runLayerCheck(t.root());
        EXPECT_EQ(o.code, 1) << c.what << "\n" << o.output.toStdString();
        EXPECT_TRUE(o.output.contains(QLatin1String(c.named))) << c.what << "\n" << o.output.toStdString();
    }
}

TEST(LayerCheck, LibrariesThatLinkInACircleFail)
{
    LayerTree t;
    t.library(QStringLiteral("one"), "one", "two");
    t.library(QStringLiteral("two"), "two", "one");
    t.put(QStringLiteral("one/One.cpp"), "\n");
    const LayerCheckOutcome o = runLayerCheck(t.root());
    // A run that never finished would also give a nonzero code, but with no output; the word
    // looked for next ties the failure to the circle.
    EXPECT_NE(o.code, 0);
    EXPECT_TRUE(o.output.contains(QLatin1String("circle"))) << o.output.toStdString();
}

TEST(LayerCheck, TheProgramsOwnTreePasses)
{
    const LayerCheckOutcome o = runLayerCheck(qEnvironmentVariable("TEMVORA_SOURCE_DIR"));
    EXPECT_EQ(o.code, 0) << o.output.toStdString();
}
