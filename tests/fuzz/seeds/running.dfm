object Form1: TForm1
  Left = -2147483648
  Width = 2147483647
  Caption = ''
  object Timer1: TTimer
    OnTimer = Timer1Timer
    Interval = 1
    Enabled = True
  end
  object Button1: TButton
    OnClick = Timer1Timer
    TabOrder = -1
  end
end
