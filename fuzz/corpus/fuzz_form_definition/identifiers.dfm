object A: T
  C = clBtnFace
  L = Form2.Button1
  B = True
end
