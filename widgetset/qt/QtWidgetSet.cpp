// The Qt 6 Widgets widget set: a form is a top-level QWidget, a button a
// QPushButton placed by hand, a timer a precise QTimer.
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QtEndian>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "ResourceNames.h"
#include "WidgetSet.h"

struct widgetset::Handle {
  QWidget* Widget = nullptr;
  QTimer* Timer = nullptr;
};

namespace {

class FormWindow final : public QWidget {
public:
  explicit FormWindow(TForm& form) : FForm(form) {}
  bool Main = false;

protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    Report();
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    Report();
  }
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    if (Main) QCoreApplication::quit();
  }

private:
  void Report() { widgetset::FormBoundsChanged(FForm, {x(), y(), width(), height()}); }
  TForm& FForm;
};

// A form's window is, to assistive technology, a frame named by its caption,
// as a main window is; Qt takes any other top-level widget for a client area,
// which a screen reader reads as a filler.
QAccessibleInterface* AccessibleForm(const QString&, QObject* object) {
  auto* window = dynamic_cast<FormWindow*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

// The icon's bitmaps as the build left them, in the layout of
// resourcenames::kIconPixels. Qt's own ICO reader would load a plugin and
// decode every image, the large PNG among them.
QIcon LoadIcon() {
  constexpr std::size_t word = resourcenames::kIconPixelsWord;
  constexpr quint32 maxSide = resourcenames::kIconPixelsMaxSide;
  QIcon icon;
  std::optional<std::string_view> data = widgetset::ProgramResource(resourcenames::kIconPixels);
  for (std::string_view rest = data.value_or(""); rest.size() >= 2 * word;) {
    const quint32 width = qFromLittleEndian<quint32>(rest.data());
    const quint32 height = qFromLittleEndian<quint32>(rest.data() + word);
    rest.remove_prefix(2 * word);
    if (width == 0 || width > maxSide || height == 0 || height > maxSide || rest.size() / word / width < height) break;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row)
      qFromLittleEndian<quint32>(rest.data() + word * width * row, width, image.scanLine(row));
    icon.addPixmap(QPixmap::fromImage(std::move(image)));
    rest.remove_prefix(word * width * height);
  }
  return icon;
}

// Hands the icon over when the first window is exposed, so that it does not
// delay the map; the expose comes before the window's first paint, which
// loads the fonts, so the icon does not wait for that either.
class IconOnFirstExpose final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && !FDone) {
      FDone = true;
      QApplication::setWindowIcon(LoadIcon());
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

private:
  bool FDone = false;
};

// The pipe through which a termination signal reaches the loop: a signal
// handler may safely do little more than write(2).
int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] const ssize_t written = write(SignalPipe[1], &byte, 1);
  errno = saved;
}

void SetTerminationHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGINT}) sigaction(signo, &action, nullptr);
}

// Qt ends the program with abort() when it cannot open its platform, as when
// the X server refuses the connection or is gone. While Qt connects, its
// messages are printed as Qt would print them, and a fatal one ends the
// program as a failure the user can read: a last line that says so and exit
// status 1, never an abort with a core dump.
void EndOnFatalMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "%s: the window system cannot be reached; the program ends\n", program_invocation_short_name);
  std::fflush(stderr);
  std::_Exit(1);
}

// The program file's own path, whatever name (a link's, say) started it.
std::string ProgramFile() {
  std::error_code error;
  std::string file = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return error ? program_invocation_name : file;
}

bool HaveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

QApplication* LeftToTheEnd = nullptr;

class QtDriver final : public widgetset::Driver {
public:
  std::string ProgramName() override { return program_invocation_short_name; }
  std::string Connect() override {
    if (!HaveDisplay())
      return "There is no display to open the window on: DISPLAY is not set. "
             "Start the program from a desktop session, or under xvfb-run.";
    const QtMessageHandler previous = qInstallMessageHandler(EndOnFatalMessage);
    FApp = std::make_unique<QApplication>(FArgc, FArgv);
    qInstallMessageHandler(previous);
    FApp->installEventFilter(new IconOnFirstExpose(FApp.get()));
    QAccessible::installFactory(AccessibleForm);
    EndOnTerminationSignals();
    return {};
  }
  ~QtDriver() override {
    if (FSignals) {
      SetTerminationHandler(SIG_DFL);
      FSignals.reset();
      for (int& fd : SignalPipe) close(std::exchange(fd, -1));
    }
    // Qt 6.4's Wayland client may wait for ever as it tears its display down:
    // an event thread told to stop just after the main thread prepared a read
    // for it leaves that read pending, and the other event thread waits on it
    // (seen under load, the window already gone). On Wayland the application
    // object is left, still reachable, to the end of the process, so that
    // closing the window always ends the program.
    if (FApp && QGuiApplication::platformName() == QLatin1String("wayland")) LeftToTheEnd = FApp.release();
  }
  widgetset::Handle* CreateForm(TForm& form) override { return new widgetset::Handle{new FormWindow(form)}; }
  widgetset::Handle* CreateButton(TButton& button, widgetset::Handle* parent) override {
    auto* widget = new QPushButton(parent->Widget);
    QObject::connect(widget, &QPushButton::clicked, [&button] { widgetset::Clicked(button); });
    // A hidden form shows its buttons with itself. Shown now, a button not yet
    // placed would size itself to its text, loading the fonts before the map.
    if (parent->Widget->isVisible()) widget->show();
    return new widgetset::Handle{widget};
  }
  void DestroyHandle(widgetset::Handle* handle) override {
    delete handle->Widget;
    delete handle;
  }
  void SetBounds(widgetset::Handle* handle, const widgetset::Bounds& b) override {
    if (handle->Widget->isWindow()) {
      // Bounds written to a maximised window are those of its normal state.
      // Qt 6.8 keeps a window maximised through a resize, so it is left first.
      handle->Widget->setWindowState(handle->Widget->windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
      handle->Widget->move(b.Left, b.Top);
      handle->Widget->resize(b.Width, b.Height);
    } else {
      handle->Widget->setGeometry(b.Left, b.Top, b.Width, b.Height);
    }
  }
  void SetCaption(widgetset::Handle* handle, const std::string& text) override {
    QString caption = QString::fromStdString(text);
    if (auto* button = qobject_cast<QPushButton*>(handle->Widget))
      button->setText(caption);
    else
      handle->Widget->setWindowTitle(caption);
  }
  void Show(widgetset::Handle* handle) override { handle->Widget->show(); }
  widgetset::Handle* StartTimer(TTimer& timer, int intervalMs) override {
    // The application owns the system timers, so that what was asked of the
    // system can be read back from it.
    auto* qtimer = new QTimer(FApp.get());
    qtimer->setTimerType(Qt::PreciseTimer);
    qtimer->setInterval(intervalMs);
    QObject::connect(qtimer, &QTimer::timeout, [&timer] { widgetset::TimerExpired(timer); });
    qtimer->start();
    if (!qtimer->isActive()) {
      delete qtimer;
      return nullptr;
    }
    return new widgetset::Handle{nullptr, qtimer};
  }
  void StopTimer(widgetset::Handle* timer) override {
    delete timer->Timer;
    delete timer;
  }
  void Run(widgetset::Handle* mainForm) override {
    static_cast<FormWindow*>(mainForm->Widget)->Main = true;
    QApplication::exec();
  }
  void ShowError(const std::string& title, const std::string& text) override {
    QMessageBox::critical(nullptr, QString::fromStdString(title), QString::fromStdString(text));
  }
  // A message box needs the application object, which Connect makes.
  bool ShowsErrorsUnconnected() override { return false; }
  std::optional<std::string_view> SystemResource(std::string_view) override { return std::nullopt; }

private:
  // SIGTERM and SIGINT end the program as closing its windows does: an open
  // error box is dismissed, the loop ends, the forms are freed and the status
  // is the one of a normal end (0 from the main window), since the program
  // did what it was asked and ended in order rather than being killed.
  void EndOnTerminationSignals() {
    // Without a pipe the signals keep their default action, ending the program at once.
    if (pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    FSignals = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FSignals.get(), &QSocketNotifier::activated, [] {
      char byte;
      while (read(SignalPipe[0], &byte, 1) > 0) continue;
      QApplication::closeAllWindows();
      QCoreApplication::quit();
    });
    SetTerminationHandler(OnTerminationSignal);
  }

  // Qt takes its application's name, and the window's class on X11, from
  // argv[0]: the file's own name keeps the class the desktop entry names.
  std::string FFile = ProgramFile();
  int FArgc = 1;
  char* FArgv[2] = {FFile.data(), nullptr};
  std::unique_ptr<QApplication> FApp;
  std::unique_ptr<QSocketNotifier> FSignals;
};

}  // namespace

std::unique_ptr<widgetset::Driver> widgetset::CreateDriver() { return std::make_unique<QtDriver>(); }
