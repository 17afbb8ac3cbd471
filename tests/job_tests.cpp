// The main job as the user does it: choose the image kind, open a file, read the element
// and its preview, copy it, save it as a page, follow the links; and what the window keeps
// when a file cannot be read or a page cannot be written. Real files in a temporary folder,
// the real dialogs answered by a timer, the real clipboard, URL openings caught.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ui/lifecycle_internal.h"
#include "window/radio_button1.h"
#include "window_harness.h"

using namespace harness;

namespace {

const char* const kKinds[] = {"png", "jpg", "gif", "bmp"};  // by index in the set

const std::string kPageHead = "<html><head><title>My Image</title></head><body>";
const std::string kPageFoot = "</body></html>\n";

std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

// Catches what the program hands to the desktop to open, instead of a mail program or a
// browser.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  UrlCatcher() {
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
  }
  ~UrlCatcher() override {
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }
  Q_INVOKABLE void open(const QUrl& url) { opened.push_back(url.toString().toStdString()); }
  std::vector<std::string> opened;
};

class Job : public ::testing::Test {
 public:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString path(const QString& name) const { return dir_.filePath(name); }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QString p = path(name);
    EXPECT_TRUE(WriteAll(p, bytes)) << p.toStdString();
    return p;
  }
  // What the folder holds, hidden files included, by name.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    const QStringList found =
        QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : found) names.push_back(name.toStdString());
    return names;
  }

 protected:
  // Chooses the image kind as the user does, by clicking its radio button.
  void choose(int32_t index) {
    ButtonWidget(Radio(index).get())->click();
    ASSERT_EQ(KindOfImage(), kKinds[index]);
  }

  // The Open button's handler, through the window's table, the dialog answered with `file`.
  void open(const QString& file) {
    Dialogs dialogs;
    dialogs.then(OpenFile(file));
    Press(Window1::kPushButton1_Action, Window1::kPushButton1);
    EXPECT_DIALOGS_DONE(dialogs);
  }

  // Makes the window hold the element of `bytes` of the chosen kind; returns that element.
  std::string convert(const QByteArray& bytes, int32_t kind = 0, const QString& name = QStringLiteral("image.bin")) {
    choose(kind);
    open(writeFile(name, bytes));
    std::string element = Element(bytes, kKinds[kind]);
    EXPECT_EQ(TextAreaText(), element);
    return element;
  }

  QTemporaryDir dir_;
};

}  // namespace

// ---- converting a file ----

TEST_F(Job, OpenedFileBecomesItsElementWithPreviewAndCopySaveEnabled) {
  choose(1);
  QByteArray bytes = SomeBytes(1234, 1);
  QString file = writeFile(QStringLiteral("my photo.jpg"), bytes);
  int64_t before = rt::RuntimeLiveObjectCount();

  Dialogs dialogs;
  dialogs.then(OpenFile(file));
  Click(Window1::kPushButton1);
  EXPECT_DIALOGS_DONE(dialogs);

  std::string element = "<img src=\"data:image/jpg;base64," + bytes.toBase64().toStdString() + "\">";
  EXPECT_EQ(TextAreaText(), element);
  EXPECT_EQ(PreviewText(), element.substr(0, 500));
  EXPECT_TRUE(Enabled(Window1::kPushButton2));
  EXPECT_TRUE(Enabled(Window1::kPushButton3));
  EXPECT_TRUE(ButtonWidget(Get(Window1::kPushButton2).get())->isEnabled());
  EXPECT_TRUE(ButtonWidget(Get(Window1::kPushButton3).get())->isEnabled());
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before) << "the conversion left objects behind";
}

// Each member of the set names its kind in the element of the next conversion.
TEST_F(Job, ElementNamesTheKindChosen) {
  for (int32_t kind : {0, 1, 2, 3}) {
    SCOPED_TRACE(kKinds[kind]);
    QByteArray bytes = SomeBytes(40 + kind, uint32_t(kind));
    convert(bytes, kind);
    for (int32_t other : {0, 1, 2, 3}) EXPECT_EQ(rt::RadioButtonValueGet(Radio(other).get(), 0), other == kind);
  }
}

// The kind handler, called as the window's method, sets the kind by its sender's index: each
// member of the set names its kind; a button of the set's class with an index outside 0-3
// leaves the kind as it was, and a sender outside the set's class is refused.
TEST_F(Job, KindHandlerSetsTheKindByTheMembersIndex) {
  enum Sender { Member, OutsideTheSet, NotOfTheSet };
  struct Row {
    const char* what;
    Sender sender;
    int32_t index;
    const char* kind;  // the kind afterwards
  };
  // In order: each row starts from the kind the row before left.
  const Row rows[] = {
      {"the BMP member", Member, 3, "bmp"},
      {"a set button with index 4", OutsideTheSet, 4, "bmp"},
      {"the JPG member", Member, 1, "jpg"},
      {"a set button with index -1", OutsideTheSet, -1, "jpg"},
      {"the GIF member", Member, 2, "gif"},
      {"a set button with no set index", OutsideTheSet, rt::kNoControlSet, "gif"},
      {"a plain radio button with index 1", NotOfTheSet, 1, "gif"},
      {"the PNG member", Member, 0, "png"},
      {"a set button with the largest index", OutsideTheSet, INT32_MAX, "png"},
      {"a plain radio button with index 3", NotOfTheSet, 3, "png"},
  };
  const int64_t objects = rt::RuntimeLiveObjectCount();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    rt::Ref<rt::Object> sender;
    if (row.sender == Member) {
      sender = Radio(row.index);
      ASSERT_TRUE(sender);
    } else {
      rt::Class* cls = row.sender == OutsideTheSet ? Window1RadioButton1::Lookup() : rt::RadioButton::Lookup();
      sender = rt::NewObject<rt::Object>(cls);
      rt::ControlIndexSet(sender.get(), 0, row.index);
    }
    rt::Ref<rt::Object> raised = RaisedBy([&] { rt::CallVirtual(Win(), Window1::kRadioButton1_Action, sender.get()); });
    EXPECT_EQ(ClassName(raised), row.sender == NotOfTheSet ? "NilObjectException" : "nothing");
    EXPECT_EQ(KindOfImage(), row.kind);
  }
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), objects);
}

TEST_F(Job, EmptyFileGivesAnEmptySourceAndEnablesCopyAndSave) {
  QByteArray nothing;
  std::string element = convert(nothing, 0, QStringLiteral("empty.png"));
  EXPECT_EQ(element, "<img src=\"data:image/png;base64,\">");
  EXPECT_EQ(TextAreaText(), "<img src=\"data:image/png;base64,\">");
  EXPECT_EQ(PreviewText(), "<img src=\"data:image/png;base64,\">");
  EXPECT_TRUE(Enabled(Window1::kPushButton2));
  EXPECT_TRUE(Enabled(Window1::kPushButton3));
}

// The preview shows the first 500 characters. An element of 34 characters around its Base64
// text grows in steps of four: 348 bytes make 498 characters, shown whole; 349 bytes make
// 502, shown without the closing quote and bracket.
TEST_F(Job, PreviewShowsTheFirst500Characters) {
  struct Case {
    int bytes;
    size_t elementLength;
    bool whole;
  };
  const Case cases[] = {{0, 34, true},     {1, 38, true},     {347, 498, true},   {348, 498, true},
                        {349, 502, false}, {350, 502, false}, {3000, 4034, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bytes) + " bytes");
    std::string element = convert(SomeBytes(c.bytes, uint32_t(c.bytes)));
    ASSERT_EQ(element.size(), c.elementLength);
    std::string preview = PreviewText();
    EXPECT_EQ(preview, element.substr(0, 500));
    EXPECT_EQ(preview == element, c.whole);
    if (!c.whole) {
      EXPECT_EQ(preview.size(), 500u);
      EXPECT_NE(preview.back(), '>');
    }
  }
}

TEST_F(Job, CancelledOpenLeavesPleaseWaitAndChangesNothingElse) {
  std::string element = convert(SomeBytes(100, 9), 2);
  int64_t before = rt::RuntimeLiveObjectCount();

  Dialogs dialogs;
  dialogs.then(CancelFileDialog());
  Click(Window1::kPushButton1);
  EXPECT_DIALOGS_DONE(dialogs);

  EXPECT_EQ(PreviewText(), "Please Wait...");
  EXPECT_EQ(TextAreaText(), element);
  EXPECT_EQ(KindOfImage(), "gif");
  EXPECT_TRUE(Enabled(Window1::kPushButton2));
  EXPECT_TRUE(Enabled(Window1::kPushButton3));
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
}

TEST_F(Job, KindChangedAfterAConversionChangesNeitherElementNorPreview) {
  std::string element = convert(SomeBytes(600, 4), 0);
  std::string preview = PreviewText();
  choose(3);
  EXPECT_EQ(TextAreaText(), element);
  EXPECT_EQ(PreviewText(), preview);
  // The next conversion takes the new kind.
  QByteArray next = SomeBytes(10, 5);
  open(writeFile(QStringLiteral("next.bmp"), next));
  EXPECT_EQ(TextAreaText(), Element(next, "bmp"));
}

TEST_F(Job, SecondConversionReplacesTheFirst) {
  convert(SomeBytes(2000, 6), 0, QStringLiteral("first.png"));
  int64_t strings = rt::RuntimeLiveStringCount();
  QByteArray second = SomeBytes(20, 7);
  open(writeFile(QStringLiteral("second.png"), second));
  EXPECT_EQ(TextAreaText(), Element(second, "png"));
  EXPECT_EQ(PreviewText(), Element(second, "png"));
  // The first element and its preview were let go of, not kept beside the second.
  EXPECT_LE(rt::RuntimeLiveStringCount(), strings);
}

// ---- copying ----

// Copy puts exactly the element on the clipboard, also a multi-megabyte one, and leaves the
// whole text selected.
TEST_F(Job, CopyPutsExactlyTheElementOnTheClipboard) {
  for (qsizetype size : {qsizetype(10), qsizetype(3) << 20}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    std::string element = convert(SomeBytes(size, 8), 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
    int64_t before = rt::RuntimeLiveObjectCount();

    Click(Window1::kPushButton3);

    EXPECT_TRUE(clipboardText() == element)
        << "the clipboard holds " << clipboardText().size() << " characters, the element " << element.size();
    auto* area = static_cast<rt::TextEdit*>(Get(Window1::kTextArea1).get());
    EXPECT_EQ(area->selectionStart, 0u);
    EXPECT_EQ(area->selectionEnd, element.size());
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
  }
}

// The Edit menu reaches the text area too: with the focus there, Select All and Copy put the
// whole element on the clipboard, as the Copy button does.
TEST_F(Job, EditMenuCopiesTheWholeElementFromTheTextArea) {
  std::string element = convert(SomeBytes(5000, 12), 2);
  QGuiApplication::clipboard()->setText(QStringLiteral("something else"));
  QMainWindow* main = MainQtWindow();
  ASSERT_TRUE(main);
  main->activateWindow();
  QWidget* area = WidgetOf(Get(Window1::kTextArea1).get());
  area->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([area] { return QApplication::focusWidget() == area; }, 5000))
      << "the text area did not take the focus";

  for (const char* name : {"EditSelectAll", "EditCopy"}) {
    QAction* action = main->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_TRUE(action) << name;
    action->trigger();
  }
  EXPECT_TRUE(clipboardText() == element)
      << "the clipboard holds " << clipboardText().size() << " characters, the element " << element.size();
}

// ---- saving ----

TEST_F(Job, SaveWritesThePageAndOffersTheDefaultNameEveryTime) {
  std::string element = convert(SomeBytes(700, 10), 0);
  const std::string page = kPageHead + element + kPageFoot;
  int64_t before = rt::RuntimeLiveObjectCount();

  QString offered;
  {
    Dialogs dialogs;
    dialogs.then(SaveAs(path(QStringLiteral("my page.html")), &offered));
    Click(Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);
  }
  EXPECT_EQ(offered, QStringLiteral("imagehtmlfile.html"));
  EXPECT_EQ(ReadAll(path(QStringLiteral("my page.html"))).toStdString(), page);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);

  // Saved once under another name, the dialog still offers the default name; taken as
  // offered, the page goes into the folder the last dialog ended in.
  offered.clear();
  {
    Dialogs dialogs;
    dialogs.then(SaveOffered(&offered));
    Click(Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);
  }
  EXPECT_EQ(offered, QStringLiteral("imagehtmlfile.html"));
  EXPECT_EQ(ReadAll(path(QStringLiteral("imagehtmlfile.html"))).toStdString(), page);
  EXPECT_EQ(entries(), (std::vector<std::string>{"image.bin", "imagehtmlfile.html", "my page.html"}));
}

TEST_F(Job, CancelledSaveCreatesNoFile) {
  std::string element = convert(SomeBytes(50, 11), 0);
  std::vector<std::string> was = entries();
  Dialogs dialogs;
  dialogs.then(CancelFileDialog());
  Click(Window1::kPushButton2);
  EXPECT_DIALOGS_DONE(dialogs);
  EXPECT_EQ(entries(), was);
  EXPECT_EQ(TextAreaText(), element);
}

// The dialog asks before it replaces a page; answered Yes, the new page takes the old one's
// place and keeps its permissions.
TEST_F(Job, ReplacingAnExistingPageWritesTheNewOne) {
  std::string element = convert(SomeBytes(900, 12), 2);
  QString target = writeFile(QStringLiteral("imagehtmlfile.html"), "an old page\n");
  ASSERT_EQ(::chmod(target.toLocal8Bit().constData(), 0640), 0);

  QString question;
  Dialogs dialogs;
  dialogs.then(SaveAs(target)).then(ConfirmReplace(&question));
  Click(Window1::kPushButton2);
  EXPECT_DIALOGS_DONE(dialogs);

  EXPECT_TRUE(question.contains(QStringLiteral("imagehtmlfile.html"))) << question.toStdString();
  EXPECT_EQ(ReadAll(target).toStdString(), kPageHead + element + kPageFoot);
  struct stat st {};
  ASSERT_EQ(::stat(target.toLocal8Bit().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced page lost its permissions";
  EXPECT_EQ(entries(), (std::vector<std::string>{"image.bin", "imagehtmlfile.html"}));
}

// ---- the links ----

TEST_F(Job, EachLinkOpensItsAddressOnce) {
  struct Link {
    const char* label;
    Accessor<rt::Label> accessor;
    rt::SlotId<Window1::MouseDown> handler;
    const char* url;
  };
  const Link links[] = {
      {"Label2", Window1::kLabel2, Window1::kLabel2_MouseDown, "mailto:support@pictomere.example"},
      {"Label3", Window1::kLabel3, Window1::kLabel3_MouseDown, "https://www.pictomere.example"},
      {"Label4", Window1::kLabel4, Window1::kLabel4_MouseDown,
       "https://tutorials.pictomere-learning.example/embedding-images/"},
  };
  for (const Link& link : links) {
    SCOPED_TRACE(link.label);
    int64_t before = rt::RuntimeLiveObjectCount();
    {
      UrlCatcher catcher;
      rt::Ref<rt::Label> label = Get(link.accessor);
      bool result = rt::CallVirtual(Win(), link.handler, static_cast<rt::Object*>(label.get()), 3, 4);
      EXPECT_FALSE(result);
      EXPECT_EQ(catcher.opened, std::vector<std::string>{link.url});
    }
    {
      // Pressed with the mouse.
      UrlCatcher catcher;
      QWidget* widget = WidgetOf(Get(link.accessor).get());
      QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(5, 5));
      EXPECT_TRUE(catcher.opened.empty()) << "the right button followed the link";
      QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
      EXPECT_EQ(catcher.opened, std::vector<std::string>{link.url});
    }
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
  }
}

// With no program on the system to open an address, the press is reported as a
// RuntimeException that names the address, and the window goes on as it was.
TEST_F(Job, LinkNobodyCanOpenIsReported) {
  std::string element = convert(SomeBytes(30, 21), 0);
  QObject nobody;  // takes the address but has no way to open it
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &nobody, "noSuchMethod");
  int64_t before = rt::RuntimeLiveObjectCount();

  QString report;
  Dialogs dialogs;
  dialogs.then(ErrorReport(&report));
  QTest::mouseClick(WidgetOf(Get(Window1::kLabel2).get()), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_DIALOGS_DONE(dialogs);
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));

  EXPECT_TRUE(report.contains(QStringLiteral("RuntimeException"))) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("mailto:support@pictomere.example"))) << report.toStdString();
  EXPECT_EQ(TextAreaText(), element);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
}

// ---- a file that cannot be read ----

namespace {

// A socket lying in the folder: it can be chosen as a file, but not opened, even by root.
QString makeSocket(const QString& p) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  QByteArray bytes = p.toLocal8Bit();
  std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ::close(fd);
  return p;
}

}  // namespace

// The handler's error goes through the program's own exception routine to the runtime's
// report, which names the class, the error and the file, once, in a message box and in the
// same words on stderr; the window keeps the element it had, Copy still copies it, and the
// next conversion (the next case's) works.
TEST_F(Job, UnreadableFileIsReportedAndTheWindowKeepsItsElement) {
  ASSERT_EQ(rt::ExceptionHelper(), rt::code(&CallFunctionWithExceptionHandling))
      << "the handlers do not run through the program's exception routine";
  struct Case {
    const char* what;
    int error;
    std::function<QString(Job&)> make;               // the file the user chooses
    std::function<void(const QString&)> whenChosen;  // what happens to it before it is read
  };
  const Case cases[] = {
      {"a socket", ENXIO, [](Job& j) { return makeSocket(j.path(QStringLiteral("socket"))); }, {}},
      {"a file removed after it was chosen", ENOENT,
       [](Job& j) { return j.writeFile(QStringLiteral("going.png"), "bytes"); },
       [](const QString& p) { QFile::remove(p); }},
      {"a file replaced by a folder after it was chosen", EISDIR,
       [](Job& j) { return j.writeFile(QStringLiteral("folder.png"), "bytes"); },
       [](const QString& p) {
         QFile::remove(p);
         QDir().mkdir(p);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string element = convert(SomeBytes(300, 13), 1);
    QString chosen = c.make(*this);
    int64_t before = rt::RuntimeLiveObjectCount();

    QString report;
    Dialogs dialogs;
    dialogs
        .then(OpenFile(chosen,
                       c.whenChosen ? std::function<void()>([&] { c.whenChosen(chosen); }) : std::function<void()>()))
        .then(ErrorReport(&report));
    StderrCapture errors;
    Click(Window1::kPushButton1);
    std::string written = errors.text();
    EXPECT_DIALOGS_DONE(dialogs);

    EXPECT_TRUE(report.contains(QStringLiteral("IOException"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Error number %1").arg(c.error))) << report.toStdString();
    EXPECT_TRUE(report.contains(chosen)) << report.toStdString();
    EXPECT_EQ(Occurrences(written, "pictomere: "), 1u) << written;
    EXPECT_EQ(Occurrences(written, "pictomere: " + report.toStdString() + "\n"), 1u)
        << "stderr: " << written << "\nthe box: " << report.toStdString();
    EXPECT_EQ(TextAreaText(), element);
    EXPECT_TRUE(Enabled(Window1::kPushButton2));
    EXPECT_TRUE(Enabled(Window1::kPushButton3));
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), before) << "the failed conversion left objects behind";

    Click(Window1::kPushButton3);
    EXPECT_TRUE(clipboardText() == element) << "Copy no longer copies the element";
  }
}

// The one read takes a 32-bit count: a file of 2 GiB or more is refused before anything is
// read, and the window, its buttons and the clipboard stay as they were.
TEST_F(Job, FileOf2GiBIsRefusedWithEFBIG) {
  std::string element = convert(SomeBytes(30, 14), 0);
  Click(Window1::kPushButton3);
  ASSERT_EQ(clipboardText(), element);

  QString huge = path(QStringLiteral("huge.png"));
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(qint64(1) << 31)) << "the folder cannot hold a sparse file of 2 GiB";
  }
  int64_t before = rt::RuntimeLiveObjectCount();
  rt::Ref<rt::Object> raised = RaisedBy([&] { open(huge); });
  EXPECT_EQ(ClassName(raised), "IOException");
  EXPECT_EQ(ErrorNumber(raised), EFBIG);
  raised = nullptr;
  EXPECT_EQ(TextAreaText(), element);
  EXPECT_TRUE(Enabled(Window1::kPushButton2));
  EXPECT_TRUE(Enabled(Window1::kPushButton3));
  EXPECT_EQ(clipboardText(), element);
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
}

// A file that holds fewer bytes than the size the system reports for it, and does not change
// while it is read (the kernel's status files report 4096 bytes and hold a few), is no
// changed file: its element is that of the bytes it holds.
TEST_F(Job, FileHoldingLessThanItsReportedSizeGivesTheElementOfWhatItHolds) {
  const QString file = QStringLiteral("/sys/devices/system/cpu/online");
  struct stat st {};
  if (::stat(file.toLocal8Bit().constData(), &st) != 0) GTEST_SKIP() << "this system has no " << file.toStdString();
  const QByteArray holds = ReadAll(file);
  if (holds.isEmpty() || holds.size() >= st.st_size) GTEST_SKIP() << "here the file holds the size it reports";
  choose(1);
  int64_t before = rt::RuntimeLiveObjectCount();

  rt::Ref<rt::Object> raised = RaisedBy([&] { open(file); });
  EXPECT_EQ(ClassName(raised), "nothing") << rt::DescribeException(raised.get());
  raised = nullptr;
  EXPECT_EQ(TextAreaText(), Element(holds, "jpg"));
  EXPECT_EQ(PreviewText(), Element(holds, "jpg"));
  EXPECT_TRUE(Enabled(Window1::kPushButton2));
  EXPECT_TRUE(Enabled(Window1::kPushButton3));
  EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
}

// ---- a page that cannot be written ----

TEST_F(Job, SaveWhereNoFileCanBeMadeIsReportedAndCreatesNothing) {
  std::string element = convert(SomeBytes(64, 15), 0);
  writeFile(QStringLiteral("plain file"), "not a folder");
  struct Case {
    const char* what;
    QString target;
    int error;
  };
  const Case cases[] = {
      {"a folder that does not exist", path(QStringLiteral("no such folder/page.html")), ENOENT},
      {"a folder that is a file", path(QStringLiteral("plain file/page.html")), ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> was = entries();
    int64_t before = rt::RuntimeLiveObjectCount();

    QString report;
    Dialogs dialogs;
    dialogs.then(SaveAs(c.target)).then(ErrorReport(&report));
    Click(Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);

    EXPECT_TRUE(report.contains(QStringLiteral("IOException"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Error number %1").arg(c.error))) << report.toStdString();
    EXPECT_TRUE(report.contains(c.target)) << report.toStdString();
    EXPECT_FALSE(QFileInfo::exists(c.target));
    EXPECT_EQ(entries(), was);
    EXPECT_EQ(TextAreaText(), element);
    EXPECT_EQ(rt::RuntimeLiveObjectCount(), before);
  }
}

// A full disk: written in place on the device, the failure is raised and no file is left
// beside it.
TEST_F(Job, SaveToAFullDeviceRaisesAndLeavesNothingBehind) {
  if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "this system has no /dev/full";
  convert(SomeBytes(64, 16), 0);
  auto devices = [] {
    return QDir(QStringLiteral("/dev"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System)
        .join(u' ')
        .toStdString();
  };
  std::string devBefore = devices();
  rt::Ref<rt::Object> raised = RaisedBy([&] {
    Dialogs dialogs;
    dialogs.then(SaveAs(QStringLiteral("/dev/full"))).then(ConfirmReplace());
    Press(Window1::kPushButton2_Action, Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);
  });
  EXPECT_EQ(ClassName(raised), "IOException");
  EXPECT_EQ(ErrorNumber(raised), ENOSPC);
  EXPECT_EQ(devices(), devBefore);
  EXPECT_EQ(entries(), std::vector<std::string>{"image.bin"});
}

namespace {

// Makes every write past `bytes` fail with EFBIG while it lives (root included), as a full
// disk or a quota would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &was_);
    oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lower = was_;
    lower.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &was_);
    ::signal(SIGXFSZ, oldSignal_);
  }
  bool ok() const { return ok_; }

 private:
  rlimit was_{};
  sighandler_t oldSignal_;
  bool ok_ = false;
};

}  // namespace

namespace {

// Saves the page to `chosen`, answering Yes when the dialog asks before it replaces a file;
// returns what the save raised.
rt::Ref<rt::Object> saveTo(const QString& chosen, bool replacing) {
  return RaisedBy([&] {
    Dialogs dialogs;
    dialogs.then(SaveAs(chosen));
    if (replacing) dialogs.then(ConfirmReplace());
    Press(Window1::kPushButton2_Action, Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);
  });
}

// The file a raised exception names.
QString fileNamed(const rt::Ref<rt::Object>& raised) {
  if (!rt::RuntimeIsA(raised.get(), rt::RuntimeException::Lookup())) return {};
  return QString::fromStdString(static_cast<rt::RuntimeException*>(raised.get())->fileName.str());
}

// The same with every write past 64 KiB failing, as on a full disk.
rt::Ref<rt::Object> saveOnAFullDisk(const QString& chosen, bool replacing) {
  FileSizeLimit limit(64 * 1024);
  EXPECT_TRUE(limit.ok());
  return saveTo(chosen, replacing);
}

}  // namespace

// A save that fails halfway leaves no half-written page: over an existing page the old one
// stays byte for byte; as a new page nothing is left that could pass for the saved page.
// Either way no temporary file stays behind.
TEST_F(Job, FailedSaveLeavesTheOldPageAndNoHalfWrittenFile) {
  convert(SomeBytes(200000, 17), 0);
  const QByteArray oldPage = "<html><body>the page the user had</body></html>\n";
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an existing page" : "as a new page");
    QString chosen = path(QStringLiteral("imagehtmlfile.html"));
    QFile::remove(chosen);
    if (existing) writeFile(QStringLiteral("imagehtmlfile.html"), oldPage);
    std::vector<std::string> was = entries();

    rt::Ref<rt::Object> raised = saveOnAFullDisk(chosen, existing);
    EXPECT_EQ(ClassName(raised), "IOException");
    EXPECT_EQ(ErrorNumber(raised), EFBIG);
    EXPECT_EQ(fileNamed(raised), chosen);
    if (existing) {
      EXPECT_EQ(ReadAll(chosen), oldPage);
    }
    EXPECT_EQ(entries(), was) << "a half-written file was left in the folder";
  }
}

// The same through a link to a page not made yet: the failed save must not leave a
// half-written page where the link points.
TEST_F(Job, FailedSaveThroughALinkToNothingYetLeavesNoHalfWrittenPage) {
  convert(SomeBytes(200000, 20), 0);
  QString chosen = path(QStringLiteral("imagehtmlfile.html"));
  QString linked = path(QStringLiteral("linked page.html"));
  ASSERT_TRUE(QFile::link(linked, chosen));
  std::vector<std::string> was = entries();

  rt::Ref<rt::Object> raised = saveOnAFullDisk(chosen, false);
  EXPECT_EQ(ClassName(raised), "IOException");
  EXPECT_EQ(ErrorNumber(raised), EFBIG);
  EXPECT_EQ(fileNamed(raised), chosen) << "the report names another file than the one chosen";
  EXPECT_FALSE(QFileInfo::exists(linked))
      << "a half-written page of " << QFileInfo(linked).size() << " bytes was left where the link points";
  EXPECT_EQ(entries(), was);
}

namespace {

// Watches the test's own thread while a handler runs. Should the thread be found waiting in
// the kernel for the other end of a named pipe, it opens the reading end so that the test
// still ends, and records that it had to.
class PipeRescuer {
 public:
  explicit PipeRescuer(const QString& pipe)
      : path_(pipe.toStdString()), tid_(::gettid()), thread_([this] { watch(); }) {}
  ~PipeRescuer() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool rescued() const { return rescued_; }

 private:
  void watch() {
    const std::string wchan = "/proc/self/task/" + std::to_string(tid_) + "/wchan";
    while (!stop_) {
      std::string where;
      std::ifstream(wchan) >> where;
      if (where == "wait_for_partner") {
        rescued_ = true;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        return;
      }
      std::this_thread::yield();
    }
  }

  std::string path_;
  pid_t tid_;
  std::atomic<bool> stop_{false}, rescued_{false};
  int fd_ = -1;
  std::thread thread_;
};

}  // namespace

// A named pipe chosen as the page: with nobody reading from it, the save must not wait for a
// reader, which would freeze the whole program; it fails with an IOException instead.
TEST_F(Job, SaveToAPipeNobodyReadsDoesNotWait) {
  convert(SomeBytes(64, 18), 0);
  QString pipe = path(QStringLiteral("pipe.html"));
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);

  rt::Ref<rt::Object> raised;
  bool rescued = false;
  {
    PipeRescuer rescuer(pipe);
    raised = RaisedBy([&] {
      Dialogs dialogs;
      dialogs.then(SaveAs(pipe)).then(ConfirmReplace());
      Press(Window1::kPushButton2_Action, Window1::kPushButton2);
      EXPECT_DIALOGS_DONE(dialogs);
    });
    rescued = rescuer.rescued();
  }
  EXPECT_FALSE(rescued) << "the save waited for someone to read the pipe";
  EXPECT_EQ(ClassName(raised), "IOException");
  struct stat st {};
  ASSERT_EQ(::lstat(pipe.toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";
}

namespace {

// Makes another folder the test's working folder while it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const QString& folder) : was_(QDir::currentPath()) { ok_ = QDir::setCurrent(folder); }
  ~WorkingFolder() { QDir::setCurrent(was_); }
  bool ok() const { return ok_; }

 private:
  QString was_;
  bool ok_ = false;
};

// Every file under `folder` with its bytes, by its path inside the folder.
std::map<std::string, QByteArray> filesUnder(const QString& folder) {
  std::map<std::string, QByteArray> files;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QString file = it.next();
    if (!it.fileInfo().isDir()) files[QDir(folder).relativeFilePath(file).toStdString()] = ReadAll(file);
  }
  return files;
}

// The target written in a symbolic link.
QString linkTarget(const QString& link) {
  char target[4096];
  ssize_t n = ::readlink(link.toLocal8Bit().constData(), target, sizeof target);
  return n < 0 ? QString() : QString::fromLocal8Bit(target, n);
}

}  // namespace

// A page reached through a symbolic link is the linked page: saving over the link writes the
// page it points to and leaves the link in place. A relative target is found from the folder
// of the link that holds it, hop by hop, never from the program's working folder, which here
// holds pages of the same names.
TEST_F(Job, SaveOverALinkWritesTheLinkedPage) {
  std::string element = convert(SomeBytes(64, 19), 0);
  const std::string page = kPageHead + element + kPageFoot;
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  for (const char* name : {"pages/real.html", "other/real.html", "pages/next.html", "next.html", "real.html"}) {
    QDir(elsewhere.path()).mkpath(QFileInfo(elsewhere.filePath(QString::fromUtf8(name))).path());
    ASSERT_TRUE(WriteAll(elsewhere.filePath(QString::fromUtf8(name)), "a page in the working folder\n"));
  }
  const auto elsewhereWas = filesUnder(elsewhere.path());
  WorkingFolder working(elsewhere.path());
  ASSERT_TRUE(working.ok());
  QDir(dir_.path()).mkpath(QStringLiteral("pages"));
  QDir(dir_.path()).mkpath(QStringLiteral("other"));

  struct Link {
    QString name;    // inside the test's folder
    QString target;  // as written in the link
  };
  struct Case {
    const char* what;
    std::vector<Link> links;  // the first is the one the user chooses
    QString page;             // the page they lead to, inside the test's folder
    bool pageExists;
  };
  const Case cases[] = {
      {"an absolute link", {{"absolute.html", path(QStringLiteral("real.html"))}}, "real.html", true},
      {"a relative link into a folder", {{"page.html", "pages/real.html"}}, "pages/real.html", true},
      {"a relative link up and across", {{"pages/up.html", "../other/real.html"}}, "other/real.html", true},
      {"a chain of relative links, each from its own folder",
       {{"chain.html", "pages/hop.html"}, {"pages/hop.html", "next.html"}},
       "pages/next.html",
       true},
      {"a relative link to a page not made yet", {{"new.html", "pages/new page.html"}}, "pages/new page.html", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.pageExists) writeFile(c.page, "the old page\n");
    for (const Link& l : c.links)
      ASSERT_EQ(::symlink(l.target.toLocal8Bit().constData(), path(l.name).toLocal8Bit().constData()), 0);

    rt::Ref<rt::Object> raised = saveTo(path(c.links.front().name), c.pageExists);

    EXPECT_EQ(ClassName(raised), "nothing") << rt::DescribeException(raised.get());
    EXPECT_EQ(ReadAll(path(c.page)).toStdString(), page);
    for (const Link& l : c.links) {
      EXPECT_TRUE(QFileInfo(path(l.name)).isSymLink()) << l.name.toStdString() << " was replaced by a file";
      EXPECT_EQ(linkTarget(path(l.name)), l.target);
    }
    EXPECT_TRUE(filesUnder(elsewhere.path()) == elsewhereWas) << "a page in the working folder was written";
  }
}

namespace {

// Takes one power of the superuser from the test's thread while it lives, so that root meets
// what an ordinary user meets; for an ordinary user it changes nothing.
class WithoutCapability {
 public:
  explicit WithoutCapability(int capability) {
    if (capability < 0 || ::syscall(SYS_capget, &header_, was_) != 0) return;
    __user_cap_data_struct lower[2] = {was_[0], was_[1]};
    lower[CAP_TO_INDEX(capability)].effective &= ~CAP_TO_MASK(capability);
    dropped_ = ::syscall(SYS_capset, &header_, lower) == 0;
  }
  ~WithoutCapability() {
    if (dropped_) ::syscall(SYS_capset, &header_, was_);
  }

 private:
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct was_[2]{};
  bool dropped_ = false;
};

ino_t inodeOf(const QString& file) {
  struct stat st {};
  return ::stat(file.toLocal8Bit().constData(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// A page that cannot be replaced by a new file (other names link to it, its owner cannot be
// kept, its folder is read-only) is written in place: the same file before and after. Over an
// old page shorter or longer than the new one, the save leaves exactly the new page, cut to
// its length; a save that fails halfway leaves the old page byte for byte, and no other file.
TEST_F(Job, PageWrittenInPlaceIsExactlyTheNewPageOrTheOldOne) {
  std::string element = convert(SomeBytes(200000, 21), 0);
  const QByteArray newPage = QByteArray::fromStdString(kPageHead + element + kPageFoot);
  const QByteArray shortPage = "<html><body>shared page</body></html>\n";
  const QByteArray longPage = "<html><body>" + SomeBytes(300000, 26).toBase64() + "</body></html>\n";
  ASSERT_GT(longPage.size(), newPage.size());

  struct Way {
    const char* what;
    int capability;                               // what root must lose to meet it as a user does
    std::function<bool(const QString&)> prepare;  // false when this system cannot set it up
    std::function<void(const QString&)> check;    // what shows the page is still the same file
  };
  auto otherName = [](const QString& page) {
    return QFileInfo(page).dir().filePath(QStringLiteral("other name.html"));
  };
  const Way ways[] = {
      {"a page other names link to", -1,
       [&](const QString& page) {
         return ::link(page.toLocal8Bit().constData(), otherName(page).toLocal8Bit().constData()) == 0;
       },
       [&](const QString& page) {
         EXPECT_EQ(ReadAll(otherName(page)), ReadAll(page)) << "the other name lost the page";
       }},
      {"a page whose owner cannot be kept", CAP_CHOWN,
       [](const QString& page) {
         return ::geteuid() == 0 && ::chown(page.toLocal8Bit().constData(), 65534, 65534) == 0 &&
                ::chmod(page.toLocal8Bit().constData(), 0666) == 0;
       },
       [](const QString& page) {
         struct stat st {};
         ASSERT_EQ(::stat(page.toLocal8Bit().constData(), &st), 0);
         EXPECT_EQ(st.st_uid, 65534u);
         EXPECT_EQ(st.st_gid, 65534u);
       }},
      {"a writable page in a read-only folder", CAP_DAC_OVERRIDE,
       [](const QString& page) { return ::chmod(QFileInfo(page).path().toLocal8Bit().constData(), 0555) == 0; },
       [](const QString&) {}},
  };
  int run = 0;
  for (const Way& way : ways) {
    for (const QByteArray* oldPage : {&shortPage, &longPage}) {
      for (bool failing : {true, false}) {
        SCOPED_TRACE(std::string(way.what) + (oldPage == &longPage ? ", old page longer" : ", old page shorter") +
                     (failing ? ", the save failing" : ""));
        QString folder = path(QStringLiteral("run %1").arg(++run));
        ASSERT_TRUE(QDir().mkdir(folder));
        QString page = QDir(folder).filePath(QStringLiteral("page.html"));
        ASSERT_TRUE(WriteAll(page, *oldPage));
        if (!way.prepare(page)) {
          std::cout << "  (skipped \"" << way.what << "\": this system cannot set it up)\n";
          continue;
        }
        ino_t inode = inodeOf(page);
        const QStringList was = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        rt::Ref<rt::Object> raised;
        {
          WithoutCapability asAUser(way.capability);
          raised = failing ? saveOnAFullDisk(page, true) : saveTo(page, true);
        }
        if (failing) {
          EXPECT_EQ(ClassName(raised), "IOException");
          EXPECT_EQ(ErrorNumber(raised), EFBIG);
          EXPECT_EQ(fileNamed(raised), page);
          EXPECT_TRUE(ReadAll(page) == *oldPage) << "the old page was not put back whole";
        } else {
          EXPECT_EQ(ClassName(raised), "nothing") << rt::DescribeException(raised.get());
          QByteArray saved = ReadAll(page);
          EXPECT_EQ(saved.size(), newPage.size());
          EXPECT_TRUE(saved == newPage) << "the saved file is not exactly the new page";
        }
        EXPECT_EQ(inodeOf(page), inode) << "the page was replaced, not written in place";
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), was);
        way.check(page);
        ::chmod(folder.toLocal8Bit().constData(), 0755);
      }
    }
  }
}

// A page that belongs to someone else stays theirs after the save.
TEST_F(Job, SavingKeepsThePagesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a page to someone else";
  std::string element = convert(SomeBytes(2000, 25), 0);
  {
    QString theirs = writeFile(QStringLiteral("theirs.html"), "<html><body>theirs</body></html>\n");
    ASSERT_EQ(::chown(theirs.toLocal8Bit().constData(), 65534, 65534), 0);
    Dialogs again;
    again.then(SaveAs(theirs)).then(ConfirmReplace());
    Press(Window1::kPushButton2_Action, Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(again);
    struct stat st {};
    ASSERT_EQ(::stat(theirs.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(ReadAll(theirs).toStdString(), kPageHead + element + kPageFoot);
  }
}

// A pipe whose reader goes away while the page is written: the write fails and is reported;
// the program does not die of the broken pipe.
TEST_F(Job, SaveToAPipeWhoseReaderLeavesIsReported) {
  convert(SomeBytes(400000, 22), 0);
  QString pipe = path(QStringLiteral("short reader.html"));
  ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0644), 0);
  // A reader that has the pipe open before the save starts, takes a few bytes and leaves.
  std::atomic<bool> ready{false};
  std::thread reader([pipe, &ready] {
    int fd = ::open(pipe.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ready = true;
    if (fd < 0) return;
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 10000) > 0) {
      char buffer[16];
      (void)::read(fd, buffer, sizeof buffer);
    }
    ::close(fd);
  });
  while (!ready) std::this_thread::yield();
  rt::Ref<rt::Object> raised = RaisedBy([&] {
    Dialogs dialogs;
    dialogs.then(SaveAs(pipe)).then(ConfirmReplace());
    Press(Window1::kPushButton2_Action, Window1::kPushButton2);
    EXPECT_DIALOGS_DONE(dialogs);
  });
  reader.join();
  EXPECT_EQ(ClassName(raised), "IOException");
  EXPECT_EQ(ErrorNumber(raised), EPIPE);
}

// What a clipboard reader received stays valid after the clipboard has moved on to a newer
// element and the old one is gone.
TEST_F(Job, WhatAReaderGotFromTheClipboardOutlivesTheNextCopy) {
  std::string first = convert(SomeBytes(100000, 23), 0);
  Press(Window1::kPushButton3_Action, Window1::kPushButton3);
  QByteArray kept = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/plain"));
  convert(SomeBytes(1000, 24), 0);
  Press(Window1::kPushButton3_Action, Window1::kPushButton3);
  EXPECT_EQ(kept.toStdString(), first);
}

int main(int argc, char** argv) { return harness::RunTests(argc, argv); }

#include "job_tests.moc"
