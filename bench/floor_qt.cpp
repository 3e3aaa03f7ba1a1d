// The floor on Qt: what a skilled engineer writes without the component
// library. One window, one button, a precise 50 ms timer whose handler makes
// the same geometry changes the program makes, one setGeometry per property.
//
//   floor_qt             waits for the user's click, like the program
//   floor_qt --pace N    clicks itself, prints the steady-clock time of each
//                        of N ticks in nanoseconds, then exits
//   floor_qt --window-icon ICO
//                        waits for a click, with the program's window icon,
//                        to tell the icon's share of the start-up time (Qt
//                        takes -icon and --icon for an option of its own)
#include <QApplication>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Phase {
  int size, left, top;
};
constexpr Phase kPhases[] = {{+5, 0, 0},   {-5, +5, 0}, {+5, -5, 0}, {-5, +5, +5},
                             {+5, -5, -5}, {-5, 0, +5}, {+5, 0, -5}, {-5, 0, 0}};

class FloorWindow : public QWidget {
public:
  FloorWindow() : button(QString::fromUtf8("ЖМИ"), this) {
    setWindowTitle("zhmi floor");
    move(300, 129);
    resize(300, 300);
    button.setGeometry(5, 5, 50, 50);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(50);
    QObject::connect(&button, &QPushButton::clicked, [this] { Click(); });
    QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
  }

  void Click() {
    if (timer.isActive())
      timer.stop();
    else
      timer.start();
    button.setGeometry(5, 5, 50, 50);
    resize(300, 300);
    counter = 0;
  }

  QTimer timer;
  // In pacing runs, where each tick's time goes, taken before its work.
  std::vector<long long>* stamps = nullptr;
  std::size_t wanted = 0;

private:
  // Each write reads the live value and changes one property, as the
  // program's handler does through its properties.
  void Tick() {
    if (stamps) Stamp();
    if (counter < 384) {
      const Phase& p = kPhases[counter / 48];
      QPushButton& b = button;
      b.setGeometry(b.x(), b.y(), b.width() + p.size, b.height());
      b.setGeometry(b.x(), b.y(), b.width(), b.height() + p.size);
      if (p.left) b.setGeometry(b.x() + p.left, b.y(), b.width(), b.height());
      if (p.top) b.setGeometry(b.x(), b.y() + p.top, b.width(), b.height());
    } else {
      counter = -1;
    }
    ++counter;
  }

  void Stamp() {
    stamps->push_back(std::chrono::steady_clock::now().time_since_epoch().count());
    if (stamps->size() == wanted) QTimer::singleShot(0, this, [this] { close(); });
  }

  QPushButton button;
  int counter = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FloorWindow window;
  std::vector<long long> ticks;
  if (argc == 3 && std::strcmp(argv[1], "--window-icon") == 0) QApplication::setWindowIcon(QIcon(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--pace") == 0) {
    window.wanted = std::strtoul(argv[2], nullptr, 10);
    ticks.reserve(window.wanted);
    window.stamps = &ticks;
    QTimer::singleShot(0, [&] { window.Click(); });
  }
  window.show();
  const int status = app.exec();
  for (long long t : ticks) std::printf("%lld\n", t);
  return status;
}
