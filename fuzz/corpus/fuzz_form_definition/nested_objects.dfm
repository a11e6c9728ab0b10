object Form1: TForm1
  object Panel1: TPanel
    Top = 2
    object Button1: TButton
    end
  end
  object Timer1: TTimer
    Interval = 2
  end
end
