object Form1: TForm1
  object Outer: TButton
    Width = 100
    object Inner: TButton
      Caption = 'inner ''quoted'''
      object Clock: TTimer
        Left = 1
      end
    end
  end
  object Other: TForm
    ClientWidth = 10
    object Button1: TButton
    end
  end
  object Plain: TComponent
    Top = 3
  end
  object Bare: TWinControl
    TabOrder = 7
  end
  object Shape: TControl
    Height = 4
  end
end
