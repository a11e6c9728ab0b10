object A: T
  Data = {
    0A0B0C0D
    ff00}
  Nothing = {}
end
