object A: T
  S = 'it''s'#13#10'x' +
    'joined'
  U = #8364#233
end
