/*
 * Checks how the UTC offset of a fiscal document is chosen: from the machine's zone, from a
 * per-state table with daylight saving, or from a manually set text. GetUTC consults the shared
 * TimeZoneConf for the mode, so a test selects the mode first and then asks for offsets. Tests of
 * the machine's offset also replace the TZ variable and the framework clock, because the result
 * depends on both. The calendar functions behind the daylight-saving periods are checked
 * separately with known dates.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "fiscal/core/fuso_horario.h"
#include "fiscal/core/horario_verao.h"
#include "fiscal/core/pcn_auxiliar.h"

namespace qvx {

// Failure messages show the date-time as the documents write it.
void PrintTo(const TDateTime& dataHora, std::ostream* os) { *os << DateTimeTodh(dataHora); }

namespace {

// The shared time-zone setting and the framework clock go back to their defaults, and the
// process's zone to what it was, after each test.
class FusoHorario : public ::testing::Test {
protected:
    void TearDown() override
    {
        TimeZoneConf().SetModoDeteccao(tzSistema);
        RelogioDFe::restaurar();
        if (zonaOriginal_)
            setenv("TZ", zonaOriginal_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    void usarZona(const char* tz)
    {
        // Saves the original zone on the first call only; a second call in the same test would
        // otherwise record the zone set by the first. The text is copied into a string because
        // setenv may invalidate the pointer from getenv.
        if (!guardada_) {
            guardada_ = true;
            if (const char* atual = std::getenv("TZ"))
                zonaOriginal_ = atual;
        }
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again, so that the change takes effect at once.
        tzset();
    }

    static void modo(TTimeZoneModoDeteccao m) { TimeZoneConf().SetModoDeteccao(m); }

private:
    // Separate from zonaOriginal_, because an empty optional after saving means that TZ was not
    // set.
    bool guardada_ = false;
    std::optional<std::string> zonaOriginal_;
};

// The expected offset is the state's standard one plus an hour during daylight saving: SP goes
// from -03:00 to -02:00 in January 2019 but not in January 2020, when no period exists. The empty
// UF gets the summer offset although IsHorarioDeVerao answers false for it, while the unknown XX
// stays at -03:00.
TEST_F(FusoHorario, StateTableWithDaylightSaving)
{
    modo(tzPCN);
    struct Caso {
        const char* uf;
        TDateTime quando;
        const char* offset;
    } casos[] = {
        {"SP", EncodeDateTime(2019, 1, 10, 12), "-02:00"},
        {"SP", EncodeDateTime(2020, 1, 10, 12), "-03:00"},
        {"MT", EncodeDateTime(2018, 12, 1, 12), "-03:00"},
        {"MT", EncodeDateTime(2019, 6, 1, 12), "-04:00"},
        {"AC", EncodeDateTime(2019, 1, 10, 12), "-05:00"},
        {"AM", EncodeDateTime(2019, 1, 10, 12), "-04:00"},
        {"BA", EncodeDateTime(2019, 1, 10, 12), "-03:00"},  // no daylight saving in BA
        {"91", EncodeDateTime(2019, 1, 10, 12), "-02:00"},  // taken as DF
        {"90", EncodeDateTime(2019, 1, 10, 12), "-02:00"},
        {"", EncodeDateTime(2019, 1, 10, 12), "-02:00"},
        {"XX", EncodeDateTime(2019, 1, 10, 12), "-03:00"},  // not in the table
    };
    for (const auto& c : casos)
        EXPECT_EQ(GetUTC(c.uf, c.quando), c.offset) << c.uf << " " << DateTimeTodh(c.quando);
}

TEST_F(FusoHorario, DocumentDateTimeText)
{
    modo(tzPCN);
    // The 999 milliseconds are dropped and not rounded, so the text keeps second 07.
    const TDateTime emissao = EncodeDateTime(2019, 1, 5, 9, 3, 7, 999);
    EXPECT_EQ(DateTimeTodh(emissao), "2019-01-05T09:03:07");
    EXPECT_EQ(DateTimeTodh(emissao) + GetUTC("SP", emissao), "2019-01-05T09:03:07-02:00");
}

// Both limits belong to the period, at 00:00 exactly; one second past the end is already outside.
// In 2012 Easter is 8 April, so carnival Tuesday falls 47 days earlier, on 21 February, and its
// Sunday, the 19th, is also the third Sunday of the month. The end therefore moves a week, to the
// 26th.
TEST_F(FusoHorario, DaylightSavingPeriods)
{
    struct Caso {
        TDateTime quando;
        bool emVigor;
        const char* porque;
    } casos[] = {
        {EncodeDateTime(2018, 11, 3, 23, 59, 59), false, "the eve of the last start"},
        {EncodeDateTime(2018, 11, 4), true, "start of the last period, 00:00 included"},
        {EncodeDateTime(2019, 2, 17), true, "end of the last period, 00:00 included"},
        {EncodeDateTime(2019, 2, 17, 0, 0, 1), false, "a second after the end"},
        {EncodeDateTime(2019, 12, 1), false, "no later period"},
        {EncodeDateTime(2011, 10, 15, 23, 59), false, "before the third Sunday of October 2011"},
        {EncodeDateTime(2011, 10, 16), true, "third Sunday of October 2011"},
        {EncodeDateTime(2012, 2, 19, 12), true, "third Sunday of February 2012 is carnival Sunday ..."},
        {EncodeDateTime(2012, 2, 26), true, "... so the period ends a week later"},
        {EncodeDateTime(2012, 2, 26, 0, 0, 1), false, "after that end"},
        {EncodeDateTime(2017, 10, 15), true, "third Sunday of October 2017"},
        {EncodeDateTime(2018, 2, 18), true, "third Sunday of February 2018 (carnival was on the 11th)"},
        {EncodeDateTime(2018, 2, 18, 0, 0, 1), false, "after it"},
        {EncodeDateTime(2018, 7, 1), false, "winter"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(IsHorarioDeVerao("SP", c.quando), c.emVigor) << c.porque;

    for (const char* uf : {"MT", "MS", "GO", "MG", "ES", "RJ", "SP", "PR", "SC", "RS", "DF"})
        EXPECT_TRUE(IsHorarioDeVerao(uf, EncodeDate(2019, 1, 1))) << uf;
    // States outside the list above get false even in the middle of a period, and so does an empty
    // UF.
    for (const char* uf : {"BA", "AM", "AC", "PE", "TO", ""})
        EXPECT_FALSE(IsHorarioDeVerao(uf, EncodeDate(2019, 1, 1))) << uf;
}

TEST_F(FusoHorario, CalendarDays)
{
    EXPECT_EQ(GetDataDaPascoa(2019), EncodeDate(2019, 4, 21));
    EXPECT_EQ(GetDataDaPascoa(2018), EncodeDate(2018, 4, 1));
    EXPECT_EQ(GetDataDaPascoa(2012), EncodeDate(2012, 4, 8));
    EXPECT_EQ(GetDataDoCarnaval(2012), EncodeDate(2012, 2, 21));
    EXPECT_EQ(GetPrimeiroDomingoDoMes(2018, 11), EncodeDate(2018, 11, 4));
    EXPECT_EQ(GetTerceiroDomingoDoMes(2019, 2), EncodeDate(2019, 2, 17));
    EXPECT_EQ(GetInicioDoHorarioDeVerao(2018), EncodeDate(2018, 11, 4));
    EXPECT_EQ(GetFimDoHorarioDeVerao(2012), EncodeDate(2012, 2, 26));
    EXPECT_EQ(GetFimDoHorarioDeVerao(2019), EncodeDate(2019, 2, 17));
    // DataHoraOrigem is the answer for a year with no start or no end. The last period began in
    // 2018 and ended in 2019, so 2019 has an end but no start.
    EXPECT_EQ(GetInicioDoHorarioDeVerao(2019), DataHoraOrigem);
    EXPECT_EQ(GetFimDoHorarioDeVerao(2020), DataHoraOrigem);
}

TEST_F(FusoHorario, SystemOffset)
{
    // POSIX writes the hours to add to local time to reach UTC, so the sign is reversed: a zone
    // ending in 3 is -03:00, and -5:30 is +05:30.
    usarZona("<-03>3");
    EXPECT_EQ(GetUTCSistema(), "-03:00");
    usarZona("<+0530>-5:30");
    EXPECT_EQ(GetUTCSistema(), "+05:30");

    // The machine's offset at the framework clock's moment, not at the document's date.
    usarZona("EST5EDT,M3.2.0,M11.1.0");
    // July is summer time in this zone and January is not. The document dates are set in the
    // opposite season, so an offset taken from them would give the other answer.
    RelogioDFe::definir([] { return EncodeDateTime(2021, 7, 1, 12); });
    EXPECT_EQ(GetUTCSistema(), "-04:00");
    EXPECT_EQ(GetUTC("SP", EncodeDateTime(2021, 1, 1, 12)), "-04:00");  // tzSistema is the default
    RelogioDFe::definir([] { return EncodeDateTime(2021, 1, 1, 12); });
    EXPECT_EQ(GetUTC("SP", EncodeDateTime(2021, 7, 1, 12)), "-05:00");
}

TEST_F(FusoHorario, ManualOffsetSettings)
{
    // An offset of -04:00 keeps the machine's value distinct from the -03:00 assigned below, so
    // the checks can tell which one was stored.
    usarZona("<-04>4");
    TTimeZoneConf conf;
    EXPECT_EQ(conf.ModoDeteccao(), tzSistema);
    conf.SetTimeZoneStr("-03:00");
    EXPECT_EQ(conf.TimeZoneStr(), "") << "outside tzManual the text stays empty";

    conf.SetModoDeteccao(tzManual);
    EXPECT_EQ(conf.TimeZoneStr(), "-04:00") << "tzManual starts from the machine's offset";
    conf.SetTimeZoneStr("+05:45");
    EXPECT_EQ(conf.TimeZoneStr(), "+05:45");

    // The typographic minus is one character but three bytes in UTF-8. Its expected message is
    // about the first character, so a length check that counts bytes must not come before the sign
    // check. Letters in place of the hour or minute get the same message as a number out of range.
    struct Caso {
        const char* valor;
        const char* mensagem;
    } recusados[] = {
        {"-03:60", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
        {"-0300", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"-03:000", "Tamanho de TimeZone deve ser 6. Ex: -03:00"},
        {"003:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},
        {"−03:00", "Primeiro caractere deve ser \"+,-\". Ex: -03:00"},  // a typographic minus
        {"-03-00", "Quarto caractere deve ser \":\". Ex: -03:00"},
        {"+15:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-ab:00", "Hora deve estar entre -11 a +14. Ex: -03:00"},
        {"-03:xx", "Minuto deve estar entre 0 a 59. Ex: -03:00"},
    };
    for (const auto& c : recusados) {
        try {
            conf.SetTimeZoneStr(c.valor);
            // A non-fatal failure, so the remaining values are still tried.
            ADD_FAILURE() << c.valor << " was accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.mensagem) << c.valor;
        }
        // The setter has to validate the whole text before storing any of it.
        EXPECT_EQ(conf.TimeZoneStr(), "+05:45") << "a refused value keeps the old one";
    }

    conf.SetTimeZoneStr("  ");
    EXPECT_EQ(conf.TimeZoneStr(), "-04:00") << "a blank value takes the machine's offset";
    // Leaving tzManual clears the text, so a manual offset does not linger in another mode.
    conf.SetModoDeteccao(tzPCN);
    EXPECT_EQ(conf.TimeZoneStr(), "");
}

TEST_F(FusoHorario, SharedSettingDecidesGetUTC)
{
    TTimeZoneConf conf;
    // The mode must come before the text, because SetTimeZoneStr has no effect outside tzManual.
    conf.SetModoDeteccao(tzManual);
    conf.SetTimeZoneStr("-01:00");
    TimeZoneConf().Assign(conf);
    EXPECT_EQ(TimeZoneConf().ModoDeteccao(), tzManual);
    // The state table would give -02:00 for SP on this date, so -01:00 shows that the assigned
    // setting wins and that Assign copied both mode and text.
    EXPECT_EQ(GetUTC("SP", EncodeDate(2019, 1, 10)), "-01:00");
    EXPECT_EQ(&TimeZoneConf(), &TimeZoneConf()) << "one process-wide instance";
}

}  // namespace
}  // namespace qvx
