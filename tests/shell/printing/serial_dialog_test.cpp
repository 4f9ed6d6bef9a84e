// The serial dialog: it shows the device it is given, resolves handshake and flow flags as
// the port will, and hands the port and parameter string back on "OK" only.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/printing/fr_configura_serial.h"
#include "support/find_control.h"

namespace qvx {
namespace {

using test::controle;

// Drives the dialog in both directions through its child widgets: Device fills the controls, the
// handshake list and the two flow boxes update each other, and OK writes the edited state back to
// Device. The steps build on one another, so the final parameter string depends on every edit
// before it.
TEST(SerialDialog, ShowsTheDeviceAndResolvesTheFlow)
{
    TfrConfiguraSerial dialogo;
    EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Porta Serial"));
    // Device is set before show() because the controls are read right after it, with no other call
    // to load them.
    dialogo.Device.Porta = QStringLiteral("/dev/ttyUSB0");
    dialogo.Device.SetParamsString(QStringLiteral("BAUD=19200 DATA=7 PARITY=E STOP=2"));
    dialogo.show();
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbPorta")->currentText(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbVelocidade")->currentText(), QStringLiteral("19200"));
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbBitsDados")->currentText(), QStringLiteral("7"));
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbParidade")->currentText(), QStringLiteral("Even"));
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbBitsParada")->currentText(), QStringLiteral("2"));
    EXPECT_EQ(controle<QComboBox>(dialogo, "cbVelocidade")->count(), 13);

    auto* handshake = controle<QComboBox>(dialogo, "cbHandshake");
    auto* hard = controle<QCheckBox>(dialogo, "ckHardFlow");
    auto* soft = controle<QCheckBox>(dialogo, "ckSoftFlow");
    handshake->setCurrentText(QStringLiteral("RTS/CTS"));
    EXPECT_TRUE(hard->isChecked());
    EXPECT_FALSE(soft->isChecked());
    // Soft flow is already off, so clearing hard flow leaves neither flag set and the list must
    // fall back to "Nenhum".
    hard->setChecked(false);
    EXPECT_EQ(handshake->currentText(), QStringLiteral("Nenhum"));
    soft->setChecked(true);
    EXPECT_EQ(handshake->currentText(), QStringLiteral("XON/XOFF"));

    controle<QComboBox>(dialogo, "cbPorta")->setCurrentText(QStringLiteral("COM2"));
    // The list shows a decimal comma, while the parameter string below carries a point: "1,5"
    // becomes STOP=1.5.
    controle<QComboBox>(dialogo, "cbBitsParada")->setCurrentText(QStringLiteral("1,5"));
    controle<QPushButton>(dialogo, "btOK")->click();
    EXPECT_EQ(dialogo.Tag, 1);
    EXPECT_EQ(dialogo.Device.Porta, QStringLiteral("COM2"));
    // BAUD, DATA and PARITY were never edited, so they must return as loaded.
    EXPECT_EQ(dialogo.Device.ParamsString(),
              QStringLiteral("BAUD=19200 DATA=7 PARITY=E STOP=1.5 HANDSHAKE=XONXOFF HARDFLOW=0 SOFTFLOW=1"));
}

TEST(SerialDialog, CancelLeavesTagZero)
{
    TfrConfiguraSerial dialogo;
    dialogo.show();
    // click() runs the connected slots before it returns, so Tag can be checked without an event
    // loop.
    controle<QPushButton>(dialogo, "btCancelar")->click();
    EXPECT_EQ(dialogo.Tag, 0);
}

}  // namespace
}  // namespace qvx
