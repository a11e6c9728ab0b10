object A: T
  Options = [doCenter, do3D]
  Style = []
end
