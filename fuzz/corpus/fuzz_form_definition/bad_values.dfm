object A: T
  X = {012}
  Y = 12abc
end
