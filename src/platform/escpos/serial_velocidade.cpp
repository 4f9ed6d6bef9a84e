// Free serial speeds through the kernel's termios2 interface. Kept apart because its
// header cannot live beside <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace qvx::escpos {

bool aplicarVelocidadeLivre(int fd, int velocidade)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~tcflag_t(CBAUD);
    t.c_cflag |= BOTHER;
    t.c_ispeed = speed_t(velocidade);
    t.c_ospeed = speed_t(velocidade);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace qvx::escpos
