#include "platform/beep.h"

#include <QApplication>
#include <QThread>
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qvx::som {
namespace {

// The console speaker takes a timer divisor of its 1.19 MHz clock; without access to it the
// desktop's bell is the best we have.
void altoFalante(int frequencia, int duracaoMs)
{
    const int fd = ::open("/dev/console", O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && frequencia > 0 && ::ioctl(fd, KIOCSOUND, 1193180 / frequencia) == 0) {
        QThread::msleep(duracaoMs);
        ::ioctl(fd, KIOCSOUND, 0);
    } else {
        QApplication::beep();
        QThread::msleep(duracaoMs);
    }
    if (fd >= 0)
        ::close(fd);
}

std::function<void(int, int)>& atual()
{
    static std::function<void(int, int)> f = altoFalante;
    return f;
}

}  // namespace

void bipe(int frequencia, int duracaoMs) { atual()(frequencia, duracaoMs); }
void setBipe(std::function<void(int, int)> tocar) { atual() = std::move(tocar); }
void resetBipe() { atual() = altoFalante; }

}  // namespace qvx::som
