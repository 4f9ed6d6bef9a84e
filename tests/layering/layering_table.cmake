# Which folder of src/ may include which. Each row is
#   qvx_camada(<folder> [SEM_QT] INCLUI <what it may include>...)
# A folder or a "what" ending in "/" stands for everything below it; ending in "/*", for the
# files directly in it only; anything else is one file. A source belongs to the row of its
# most specific folder; a source in a folder without a row fails the check, so a new folder
# gets its row here. SEM_QT: the folder includes no Qt header at all.
# Libraries stand in layers: platform below all, then the shell, registers, sales,
# restaurant, the fiscal core, NF-e and SAT, issuing, printouts and back office; a row
# names only its own folder and lower ones.

# Platform: the plain parts (rounding, text) apart, so that the fiscal libraries use them.
set(SEM_QT_PLATFORM platform/rounding.h platform/scope_guard.h platform/text/ platform/files/)
set(PLATFORM platform/* platform/text/ platform/files/)
qvx_camada(platform/text/ SEM_QT INCLUI platform/text/ platform/rounding.h)
qvx_camada(platform/files/ SEM_QT INCLUI platform/files/ platform/scope_guard.h)
qvx_camada(platform/* INCLUI ${PLATFORM})
qvx_camada(platform/rounding.cpp SEM_QT INCLUI platform/rounding.h)
qvx_camada(platform/rounding.h SEM_QT INCLUI)
qvx_camada(platform/scope_guard.h SEM_QT INCLUI)
qvx_camada(platform/report/ INCLUI ${PLATFORM} platform/report/)
qvx_camada(platform/serial/ INCLUI ${PLATFORM} platform/serial/)
qvx_camada(platform/escpos/ INCLUI ${PLATFORM} platform/serial/ platform/escpos/)
qvx_camada(platform/dispositivos/ INCLUI ${PLATFORM} platform/serial/ platform/dispositivos/)
qvx_camada(platform/ecf/ INCLUI ${PLATFORM} platform/ecf/)
set(PLATFORM_TODA platform/)

# Shell, bottom up: the base, the forms, then start-up, users, the main window and the
# login; the postings and the receipt printing stand on the base alone.
set(SHELL_BASE shell/* shell/db/ shell/settings/)
set(SHELL_FORMS ${SHELL_BASE} shell/forms/ shell/screens/ shell/widgets/)
qvx_camada(shell/* INCLUI ${PLATFORM} ${SHELL_BASE})
qvx_camada(shell/db/ INCLUI ${PLATFORM} ${SHELL_BASE})
qvx_camada(shell/settings/ INCLUI ${PLATFORM} ${SHELL_BASE})
qvx_camada(shell/forms/ INCLUI ${PLATFORM} ${SHELL_FORMS})
qvx_camada(shell/screens/ INCLUI ${PLATFORM} ${SHELL_FORMS})
qvx_camada(shell/widgets/ INCLUI ${PLATFORM} ${SHELL_FORMS})
qvx_camada(shell/postings/ INCLUI ${PLATFORM} ${SHELL_BASE} shell/postings/)
qvx_camada(shell/printing/ INCLUI ${PLATFORM_TODA} ${SHELL_BASE} shell/printing/)
qvx_camada(shell/startup/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/startup/)
qvx_camada(shell/users/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/users/)
qvx_camada(shell/mainwindow/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/startup/ shell/mainwindow/)
qvx_camada(shell/login/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/startup/ shell/users/ shell/mainwindow/
                                shell/login/)
qvx_camada(shell/email/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/email/)
qvx_camada(shell/exportacao/ INCLUI ${PLATFORM} ${SHELL_FORMS} shell/mainwindow/ shell/exportacao/)
qvx_camada(shell/configuracao/ INCLUI ${PLATFORM_TODA} ${SHELL_FORMS} shell/printing/ shell/startup/
                                       shell/configuracao/)

# Above the shell: each business library on all the ones below it.
set(SHELL shell/)
qvx_camada(registers/ INCLUI ${PLATFORM_TODA} ${SHELL} registers/)
qvx_camada(sales/ INCLUI ${PLATFORM_TODA} ${SHELL} registers/ sales/)
# The parts of the selling screens stand on the sale records and their pickers alone, below
# the screens built from them.
qvx_camada(sales/tela_venda/ INCLUI ${PLATFORM_TODA} ${SHELL} registers/ sales/* sales/seletores/ sales/tela_venda/)
# The restaurant in families, bottom up: the items every ordering screen shares, the closing
# of tables and tabs, the kitchen, then the tables and tabs, the touch screens and the
# delivery, which open them; the root registers them all. The settings read by sale type
# (config_mesa.h) serve every family.
set(ABAIXO_RESTAURANTE ${PLATFORM_TODA} ${SHELL} registers/ sales/ restaurant/config_mesa.h)
qvx_camada(restaurant/* INCLUI ${PLATFORM_TODA} ${SHELL} registers/ sales/ restaurant/)
qvx_camada(restaurant/itens/ INCLUI ${ABAIXO_RESTAURANTE} restaurant/itens/)
qvx_camada(restaurant/fechamento/ INCLUI ${ABAIXO_RESTAURANTE} restaurant/itens/ restaurant/fechamento/)
qvx_camada(restaurant/cozinha/ INCLUI ${ABAIXO_RESTAURANTE} restaurant/itens/ restaurant/fechamento/
                                      restaurant/cozinha/)
set(RESTAURANTE_BASE ${ABAIXO_RESTAURANTE} restaurant/itens/ restaurant/fechamento/ restaurant/cozinha/)
qvx_camada(restaurant/mesas/ INCLUI ${RESTAURANTE_BASE} restaurant/mesas/)
qvx_camada(restaurant/toque/ INCLUI ${RESTAURANTE_BASE} restaurant/mesas/ restaurant/toque/)
qvx_camada(restaurant/entrega/ INCLUI ${RESTAURANTE_BASE} restaurant/mesas/ restaurant/entrega/)

# The fiscal libraries: plain C++, no Qt, on the plain platform parts alone.
qvx_camada(fiscal/core/ SEM_QT INCLUI ${SEM_QT_PLATFORM} fiscal/core/)
qvx_camada(fiscal/nfe/ SEM_QT INCLUI ${SEM_QT_PLATFORM} fiscal/core/ fiscal/nfe/)
qvx_camada(fiscal/sat/ SEM_QT INCLUI ${SEM_QT_PLATFORM} fiscal/core/ fiscal/nfe/ fiscal/sat/)

# Issuing brings the sales and the fiscal documents together; printouts and the back office
# stand on top.
set(ATE_FISCAL ${PLATFORM_TODA} ${SHELL} registers/ sales/ restaurant/ fiscal/core/ fiscal/nfe/ fiscal/sat/)
qvx_camada(fiscal/issuing/ INCLUI ${ATE_FISCAL} fiscal/issuing/)
qvx_camada(fiscal/printouts/ INCLUI ${ATE_FISCAL} fiscal/issuing/ fiscal/printouts/)
# The back office, bottom up: what its screens share, the accounts; what both directions of
# invoice share, the outgoing invoices, the incoming ones (which reuse the outgoing item's tax
# engine); the reports apart; the root registers them all.
set(ABAIXO_BACKOFFICE ${ATE_FISCAL} fiscal/issuing/ fiscal/printouts/)
qvx_camada(backoffice/* INCLUI ${ABAIXO_BACKOFFICE} backoffice/)
qvx_camada(backoffice/comum/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/comum/)
qvx_camada(backoffice/contas/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/comum/ backoffice/contas/)
qvx_camada(backoffice/notas/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/comum/ backoffice/notas/)
qvx_camada(backoffice/nota_saida/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/comum/ backoffice/notas/
                                         backoffice/nota_saida/)
qvx_camada(backoffice/nota_entrada/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/comum/ backoffice/notas/
                                           backoffice/nota_saida/ backoffice/nota_entrada/)
qvx_camada(backoffice/relatorios/ INCLUI ${ABAIXO_BACKOFFICE} backoffice/relatorios/)

# The program: everything.
qvx_camada(app/ INCLUI ${ATE_FISCAL} fiscal/issuing/ fiscal/printouts/ backoffice/ app/)
