EXEC('EXEC(''DR'' + ''OP TABLE X'')')
EXEC sp_executesql @stmt = N'TRUNCATE TABLE T', N'@p INT', @p = 1
EXEC(@sql)
