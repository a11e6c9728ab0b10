object A: T
  X = 'open
end
