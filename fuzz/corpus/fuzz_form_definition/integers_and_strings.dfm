object Form1: TForm1
  Left = 243
  Font.Height = -11
  Caption = 'ZARVEL!'
end
