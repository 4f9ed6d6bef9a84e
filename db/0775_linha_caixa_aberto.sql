-- A cash line goes only into a session still open: its row is taken for share (every writer
-- of lines shares it; the session's closing takes it for update, so the two queue and the
-- one that comes second sees what the first did), then the line number under the queue lock
-- of fn_proximo_item_caixa. A session no longer open raises QC001, which the program turns
-- into its own refusal; nothing is written.
create or replace function fn_proximo_item_caixa_aberto(p_empresa integer, p_caixa integer)
returns integer
language plpgsql volatile
as $$
begin
  perform 1 from caixa where id_caixa = p_caixa and id_empresa = p_empresa and id_situacao = 4 for share;
  if not found then
    raise exception 'cash session % of company % is not open', p_caixa, p_empresa using errcode = 'QC001';
  end if;
  return fn_proximo_item_caixa(p_empresa, p_caixa);
end
$$;
