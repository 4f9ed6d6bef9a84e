-- A line's value as its fiscal document states it (vProd), for the statements that price a
-- sale's line in the database: quantity x unit price rounded once to cents, halves away from
-- zero (numeric round), as ValorProduto does in the program. fn_arredonda_centavos rounds
-- halves to even and is for sums, not for a line: 0,5 x 3,33 is 1,67 on the document.
create or replace function fn_valor_produto(p_quantidade numeric, p_unitario numeric) returns numeric
language sql immutable as $$
  select round(p_quantidade * p_unitario, 2)
$$;
