#pragma once
// Which device a serial port name stands for, the same for every layer that opens one:
// "COM1".."COMn" is /dev/ttyS0../dev/ttyS(n-1); "/dev/tty..." and "/dev/pts/n" are taken
// as given.

#include <QString>

namespace qvx::serial {

// The device of a serial port name (blanks around it ignored); empty when the name is not
// one of a serial port.
QString dispositivoSerial(const QString& nome);

}  // namespace qvx::serial
