// Open's load on a thread of its own, fed slowly through a FIFO: the
// window paints meanwhile with its controls disabled and the bytes read
// shown, keeps the former run until the new one is whole, refuses a second
// Open, and can be closed while the load runs.
#include "app/RunLoading.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDragMoveEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "FormFixture.h"
#include "app/LoadProgressBar.h"
#include "data/FixedText.h"

namespace lenta::testing {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMilliseconds = 20'000;

// Writes a recording into a FIFO as a slow writer would: `first` once a
// reader has opened it, `rest` once released, and then closes it.
class FifoFeeder {
 public:
  FifoFeeder(const QString& path, QByteArray first, QByteArray rest)
      : thread_([path = QFile::encodeName(path).toStdString(), first = std::move(first),
                 rest = std::move(rest), released = release_.get_future()] {
          const int fd = OpenForWriting(path);
          if (fd < 0) return;
          Write(fd, first);
          if (released.wait_for(20s) == std::future_status::ready) Write(fd, rest);
          ::close(fd);
        }) {}
  ~FifoFeeder() {
    Release();
    thread_.join();
  }

  void Release() {
    if (released_) return;
    released_ = true;
    release_.set_value();
  }

 private:
  // Waits for the reader, without blocking for ever when none comes.
  static int OpenForWriting(const std::string& path) {
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
      }
      if (errno != ENXIO) return -1;
      std::this_thread::sleep_for(2ms);
    }
    return -1;
  }
  static void Write(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
      if (n <= 0) return;
      done += n;
    }
  }

  std::promise<void> release_;
  bool released_ = false;
  std::thread thread_;
};

class PaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

class RunLoadingTest : public FormTest {
 protected:
  RunLoadingTest() {
    Form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Form));
    Form.Image1->installEventFilter(&Counter);
  }

  QString MakeFifo(const QString& name) {
    const QString path = Folder.filePath(name);
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
  }
  // Open with a dialog that chooses path, without waiting for the load.
  void StartOpen(const QString& path) {
    Form.OpenDialog1.Runner = [path](TOpenDialog& dialog, QWidget*) {
      dialog.FileName = path;
      return true;
    };
    Form.Button1->click();
  }
  bool WaitForBytes(uint64_t bytes) {
    return QTest::qWaitFor([&] { return Form.LoadBar->BytesShown() == bytes; }, kWaitMilliseconds);
  }
  // Whether the controls take input, the bar shows and the cursor is busy,
  // all as a load runs.
  void ExpectLoadingLook(bool loading) {
    for (QWidget* control : std::initializer_list<QWidget*>{Form.Button1, Form.Button2, Form.Edit1, Form.ScrollBar1,
                                                            Form.Image1, Form.Edit3}) {
      EXPECT_EQ(control->isEnabled(), !loading) << control->metaObject()->className();
    }
    EXPECT_EQ(Form.LoadBar->isVisible(), loading);
    EXPECT_EQ(Form.cursor().shape(), loading ? Qt::BusyCursor : Qt::ArrowCursor);
    EXPECT_EQ(Form.Loading->Running(), loading);
  }

  PaintCounter Counter;
};

// A recording cut after the line end nearest the middle.
std::pair<QByteArray, QByteArray> Halves(const QByteArray& bytes) {
  const qsizetype cut = bytes.indexOf('\n', bytes.size() / 2) + 1;
  return {bytes.left(cut), bytes.mid(cut)};
}

TEST_F(RunLoadingTest, TheWindowPaintsAndShowsTheBytesReadWhileASlowLoadRuns) {
  Open(WriteFile("former.txt", SteadyRun(2000, 50)));
  const std::shared_ptr<const lenta::Run> former = Form.CurrentRun;
  const std::vector<uint32_t> formerChart = Picture().Pixels;
  const QByteArray recording = SteadyRun(60'000, 20);
  const auto [first, rest] = Halves(recording);
  const QString fifo = MakeFifo("slow.fifo");
  FifoFeeder feeder(fifo, first, rest);
  Drawn.clear();
  // Disabled for a reason of its own, it stays so after the load.
  Form.Button4->setEnabled(false);

  StartOpen(fifo);
  ExpectLoadingLook(true);
  ASSERT_TRUE(WaitForBytes(static_cast<uint64_t>(first.size())));
  EXPECT_EQ(Form.LoadBar->text().toStdString(), FixedText(static_cast<double>(first.size()) / 1e6, 1) + " МБ");
  // The event loop runs: a repaint asked for arrives while the load waits
  // for the rest, and shows the former run.
  const int paints = Counter.Paints;
  Form.Image1->update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Counter.Paints > paints; }, kWaitMilliseconds));
  EXPECT_TRUE(Form.Loading->Running());
  EXPECT_EQ(Form.CurrentRun, former);
  EXPECT_EQ(Picture().Pixels, formerChart);
  EXPECT_TRUE(Drawn.empty());

  feeder.Release();
  ASSERT_TRUE(WaitForLoad(Form));
  EXPECT_TRUE(Recorder.Reports.empty());
  EXPECT_EQ(Form.CurrentRun->SampleCount, 60'001);
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  EXPECT_EQ(Form.LoadBar->BytesShown(), static_cast<uint64_t>(recording.size()));
  ExpectLoadingLook(false);
  EXPECT_FALSE(Form.Button4->isEnabled());
  EXPECT_EQ(Form.focusWidget(), Form.Button1);
}

TEST_F(RunLoadingTest, AFailedSlowLoadKeepsTheFormerRunAndItsChart) {
  Open(WriteFile("former.txt", SteadyRun(2000, 50)));
  Form.ScrollBar1->setValue(40);
  const std::shared_ptr<const lenta::Run> former = Form.CurrentRun;
  const std::vector<uint32_t> formerChart = Picture().Pixels;
  const int maximum = Form.ScrollBar1->maximum();
  const auto [first, rest] = Halves(SteadyRun(20'000, 20));
  const QString fifo = MakeFifo("failing.fifo");
  FifoFeeder feeder(fifo, first, rest + "1#z#0#0#0#0#0\n");
  Drawn.clear();

  StartOpen(fifo);
  ASSERT_TRUE(WaitForBytes(static_cast<uint64_t>(first.size())));
  EXPECT_EQ(Form.CurrentRun, former);
  feeder.Release();
  ASSERT_TRUE(WaitForLoad(Form));

  ASSERT_EQ(Recorder.Reports.size(), 1u);
  EXPECT_EQ(Recorder.Reports[0].Message, QStringLiteral("'z' is not a valid integer value."));
  EXPECT_EQ(Recorder.Reports[0].Details, QStringLiteral("Файл: ") + fifo + QStringLiteral("\nСтрока: 20002"));
  EXPECT_EQ(Form.CurrentRun, former);
  EXPECT_EQ(Picture().Pixels, formerChart);
  EXPECT_EQ(Form.ScrollBar1->maximum(), maximum);
  EXPECT_EQ(Form.ScrollBar1->value(), 40);
  EXPECT_TRUE(Drawn.empty());
  ExpectLoadingLook(false);
}

TEST_F(RunLoadingTest, ASecondOpenWhileALoadRunsIsRefused) {
  const QString other = WriteFile("other.txt", SteadyRun(10, 20));
  const QString fifo = MakeFifo("first.fifo");
  FifoFeeder feeder(fifo, SteadyRun(100, 20), {});
  StartOpen(fifo);
  ASSERT_TRUE(Form.Loading->Running());

  Form.OpenRecording(other);
  EXPECT_EQ(Form.Loading->FileName(), fifo);
  // A dragged file is refused as well.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(other)});
  QDragMoveEvent move(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&Form, &move);
  EXPECT_FALSE(move.isAccepted());

  feeder.Release();
  ASSERT_TRUE(WaitForLoad(Form));
  QCoreApplication::processEvents();
  EXPECT_FALSE(Form.Loading->Running());
  EXPECT_EQ(Form.CurrentRun->SampleCount, 101);
  EXPECT_EQ(Drawn, std::vector<int32_t>{0});
  EXPECT_TRUE(Recorder.Reports.empty());
}

TEST_F(RunLoadingTest, TheWindowClosesWhileItsLoadWaitsForMoreBytes) {
  const QString fifo = MakeFifo("closing.fifo");
  const QByteArray first = SteadyRun(1000, 20);
  // Nothing more is written: a reader that has gone would break the pipe.
  FifoFeeder feeder(fifo, first, {});
  auto form = std::make_unique<TForm1>();
  form->show();
  form->OpenRecording(fifo);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->Loading->BytesRead() == static_cast<uint64_t>(first.size()); },
                              kWaitMilliseconds));
  form->close();
  form.reset();
  // The load ends on its own once the writer closes; its end is posted to
  // no one.
  feeder.Release();
  QTest::qWait(50);
  EXPECT_TRUE(Recorder.Reports.empty());
}

}  // namespace
}  // namespace lenta::testing
