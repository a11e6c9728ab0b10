OBJECT A: T
  X = <ITEM Y = 1 End>
  Object B: U END
end