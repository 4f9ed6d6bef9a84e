#!/usr/bin/env bash
# Sets up and starts the system on this machine: packages, build, and on first use a
# private PostgreSQL cluster under var/ with the schema and the demo data.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/scripts/pg_cluster.sh"

"$root/scripts/install-deps.sh"
# The program and its tools only; the tests are built by test.sh.
"$root/scripts/build.sh" quorvix quorvix-hash-senha

var="${QVX_VAR_DIR:-$root/var}"
if ! owner_can_use "$var/pgsql"; then
  var="/var/lib/quorvix/$(echo "$root" | md5sum | cut -c1-12)"
  echo "A pasta do projeto não é acessível ao usuário do banco; o banco de demonstração fica em $var."
fi
mkdir -p "$var"
chmod 755 "$var"
data="$var/pgsql"; sock="$var/sock"; port_file="$var/port"; pw_file="$var/db_password"

if [ ! -f "$data/PG_VERSION" ]; then
  umask 077
  head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$pw_file"
  umask 022
  # initdb reads the password as the cluster's owner; nobody else may read the copy.
  tmp_pw="$(mktemp)"; cp "$pw_file" "$tmp_pw"; chmod 600 "$tmp_pw"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$tmp_pw"; fi
  cluster_init "$data" scram-sha-256 "$tmp_pw"
  rm -f "$tmp_pw"
  free_port 24320 > "$port_file"
  first_run=1
fi
port="$(cat "$port_file")"
# psql reads the superuser's password from an owner-only password file named for each call
# alone: no process of this script, the program included, has it in its environment or
# on its command line.
pgpass="$var/pgpass"
(umask 077; printf '*:*:*:postgres:%s\n' "$(cat "$pw_file")" > "$pgpass")
as_owner "$PG_BIN/pg_ctl" -D "$data" status >/dev/null 2>&1 || cluster_start "$data" "$port" "$sock" "$var/postgres.log"

if [ "${first_run:-0}" = 1 ]; then
  PGPASSFILE="$pgpass" psql -X -q -h "$sock" -p "$port" -U postgres -d postgres \
    -c 'create database "BRAVENTIX"' >/dev/null
  PGPASSFILE="$pgpass" load_sql_folder "$sock" "$port" BRAVENTIX "$root/db"
  PGPASSFILE="$pgpass" load_sql_folder "$sock" "$port" BRAVENTIX "$root/db/demo"
  # The demo administrator: a generated password, stored only as its hash, shown once here.
  # The hash reaches psql on its standard input, ahead of the script that uses it.
  admin_pw="$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | cut -c1-12)"
  admin_hash="$(printf '%s\n' "$admin_pw" | "${QVX_BUILD_DIR:-$root/build}/src/app/quorvix-hash-senha")"
  { printf '%s\n' "\\set hash '$admin_hash'"; cat "$root/scripts/demo_administrador.sql"; } |
    PGPASSFILE="$pgpass" psql -X -q -h "$sock" -p "$port" -U postgres -d BRAVENTIX -v ON_ERROR_STOP=1 \
      --single-transaction -f - >/dev/null
  unset admin_hash
  echo "Banco de demonstração criado em $data (porta $port)."
fi

bin="${QVX_BUILD_DIR:-$root/build}/src/app"
# The official NF-e schemas the NFC-e and the NF-e are checked against before they are sent
# (third_party/schemas-nfe), where the program looks for them: NFCe/Schemas and NFe/Schemas
# beside it. A link is pointed there again; a folder put there by hand is kept.
for schemas in "$bin/NFCe/Schemas" "$bin/NFe/Schemas"; do
  if [ -L "$schemas" ] || [ ! -e "$schemas" ]; then
    mkdir -p "$(dirname "$schemas")"
    ln -sfn "$root/third_party/schemas-nfe" "$schemas"
  fi
done
# Points the program at the demo cluster: CONF/SERVER.XML and the database settings beside
# the executable, the password read from its owner-only file and stored protected with
# this machine's key (never on the command line).
"$bin/quorvix" --configurar-banco --servidor=127.0.0.1 --porta="$port" --banco=BRAVENTIX \
  --usuario=postgres --senha-stdin < "$pw_file"
# The demo's kitchen tickets, and its pre-bills and receipts, are appended to files beside its
# database rather than sent to printers; a printer set up since on the settings form is kept.
"$bin/quorvix" --configurar-cozinha --arquivo="$var/cozinha.txt"
"$bin/quorvix" --configurar-caixa --arquivo="$var/caixa.txt"
# The demo supplier's NF-e for the supplier import, signed once for this installation.
[ -f "$var/nfe_fornecedor_demo.xml" ] || "$root/scripts/nota_fornecedor_demo.sh" "$var/nfe_fornecedor_demo.xml"
# The one-time password comes last, after every other line of the setup, so it is not lost
# in the scroll.
if [ -n "${admin_pw:-}" ]; then
  echo
  echo "Administrador de demonstração: usuário ADMIN, senha $admin_pw (mostrada só agora: anote-a)."
  echo
  unset admin_pw
fi
exec "$bin/quorvix" "$@"
