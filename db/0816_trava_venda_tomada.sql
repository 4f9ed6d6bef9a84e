-- A sale's closing taken from a terminal that stopped showing progress while it held it: the
-- terminal that took it ends the holder's session and leaves this mark first, so that the
-- holder's program, when it wakes and opens a new session, finds the sale is no longer its and
-- writes nothing more on it (instead of taking the lock again as after a mere broken
-- connection). `pid` is the ended session's server process; the mark is read once and removed.
create table if not exists trava_venda_tomada (
  pid integer not null,
  id_empresa integer not null,
  id_venda integer not null,
  terminal text not null default '',
  momento timestamp with time zone not null default now(),
  primary key (pid, id_empresa, id_venda)
);
